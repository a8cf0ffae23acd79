/*
 * Drives the game frame by frame and takes scenes, objects, components, routines and engine
 * systems through their lifetimes. Requests made by game code mostly go into queues or flags, such
 * as pendingLoad_, startQueue_, the wait lists and the destroy queues, and frame() works these off
 * at set points. That order lets a callback ask for a load or a destroy without freeing what a
 * running loop still visits. Component lists keep null slots for destroyed entries until the end
 * of a destroy pass, so loops by index stay valid. The clocks live in static Time fields which
 * frame() advances, and routine waits are stamped with the frame number they began in.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/engine/Application.h"
#include "platform/engine/Appearance.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/StandardSystems.h"
#include "platform/engine/Time.h"

namespace pk {

namespace {

// A function-local static is built on first use, so post() works before any engine exists. The
// queue belongs to the process, not to one engine: a task waits for whichever engine next runs a
// frame.
std::mutex& postMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& postedTasks() {
    static std::vector<std::function<void()>> tasks;
    return tasks;
}

// Visits a parent before its children. The step must not remove children, since the walk goes on
// by position.
void forTree(SceneObject& o, const std::function<void(SceneObject&)>& f) {
    f(o);
    // By index: a step may add children while we walk.
    for (std::size_t i = 0; i < o.childCount(); ++i) forTree(o.child(i), f);
}
}  // namespace

// Accepts a null component, in which case the step name alone says where the failure came from.
void Engine::logFailure(Component* c, const char* step, const std::string& what) {
    std::string where = c ? std::string(c->typeName()) + "." + step : std::string(step);
    if (c && c->owner_) where += " on \"" + c->owner_->path() + "\"";
    Log::error("Exception in " + where + ": " + what);
}

// previous_ takes the old current engine before the body replaces it. current_ is set ahead of the
// system installation so that code run from there can already reach this engine through current().
Engine::Engine(Systems systems) : previous_(current_) {
    current_ = this;
    Time::reset();
    Input::reset();
    Application::reset();
    Appearance::reset();
    active_ = std::make_unique<Scene>("", -1);
    kept_ = std::make_unique<Scene>("Kept", -1);
    if (systems == Systems::standard) installStandardSystems(*this);
}

Engine::~Engine() {
    // Run the destruction steps while the engine is still whole, then drop everything.
    auto tearScene = [this](Scene& s) {
        while (!s.roots_.empty()) {
            // teardown() only runs the callbacks; the object itself is freed by the pop_back()
            // after it.
            SceneObject& root = *s.roots_.back();
            teardown(root);
            s.roots_.pop_back();
        }
    };
    tearScene(*active_);
    tearScene(*kept_);
    timed_ = {};
    nextFrameWaits_.clear();
    endOfFrameWaits_.clear();
    // The phase lists hold raw pointers into systems_, so they are emptied before the systems are
    // deleted.
    for (auto& list : phases_) list.clear();
    // Last installed first: a later system may lean on an earlier one.
    while (!systems_.empty()) systems_.pop_back();
    // Restored last, so that callbacks and system destructors above still find this engine. Nested
    // engines therefore have to end in the reverse order of their creation.
    current_ = previous_;
}

Engine& Engine::current() {
    if (!current_) throw std::logic_error("no engine is running");
    return *current_;
}

// --- scenes ---------------------------------------------------------------------------------

int Engine::addScene(const std::string& name, std::function<void(Scene&)> build) {
    // The size before the push is the new entry's position, so the first scene gets 0. Entries are
    // not removed, which keeps handed-out indexes valid.
    const int index = static_cast<int>(buildList_.size());
    buildList_.push_back(SceneEntry{index, name, std::move(build)});
    return index;
}

// With duplicate names the first one added wins.
int Engine::buildIndexOf(const std::string& name) const {
    for (auto& e : buildList_)
        if (e.name == name) return e.buildIndex;
    return -1;
}

static bool validIndex(const std::vector<SceneEntry>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size());
}

// Only notes the request, and a later one replaces it: loadScene(1) followed by loadScene(2) in
// the same frame loads scene 2 alone.
bool Engine::loadScene(int buildIndex) {
    if (!validIndex(buildList_, buildIndex)) {
        Log::error("Scene with build index " + std::to_string(buildIndex) + " is not in the build list");
        return false;
    }
    pendingLoad_ = buildIndex;
    return true;
}

bool Engine::loadScene(const std::string& name) {
    const int index = buildIndexOf(name);
    if (index < 0) {
        Log::error("Scene \"" + name + "\" is not in the build list");
        return false;
    }
    return loadScene(index);
}

// Returns null for a bad index, so callers must check. The operation is shared: the engine
// advances its progress while the caller may clear allowSceneActivation to delay the switch.
std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncLoad>();
    op->buildIndex = buildIndex;
    if (!validIndex(buildList_, buildIndex)) {
        Log::error("Scene with build index " + std::to_string(buildIndex) + " is not in the build list");
        return nullptr;
    }
    asyncLoads_.push_back(op);
    return op;
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(const std::string& name) {
    const int index = buildIndexOf(name);
    if (index < 0) {
        Log::error("Scene \"" + name + "\" is not in the build list");
        return nullptr;
    }
    return loadSceneAsync(index);
}

// Frees the old scene's objects before returning. Called from a component's callback, it would
// pull that component out from under the loop that is running it.
bool Engine::loadSceneNow(int buildIndex) {
    if (!validIndex(buildList_, buildIndex)) {
        Log::error("Scene with build index " + std::to_string(buildIndex) + " is not in the build list");
        return false;
    }
    switchTo(buildIndex);
    return true;
}

// Ids count up from 1 and are not reused after a removal.
int Engine::onSceneLoaded(std::function<void(Scene&)> listener) {
    loadedListeners_.emplace_back(nextListenerId_, std::move(listener));
    return nextListenerId_++;
}

void Engine::removeSceneLoaded(int id) {
    std::erase_if(loadedListeners_, [id](auto& l) { return l.first == id; });
}

void Engine::applySceneChange() {
    if (pendingLoad_ >= 0) {
        // Cleared before the switch, so that a loadScene() made by the new scene's build or awake
        // steps is kept for the next frame instead of being wiped.
        const int index = std::exchange(pendingLoad_, -1);
        switchTo(index);
    }
    // Asynchronous loads progress one at a time, in the order they were asked for.
    if (!asyncLoads_.empty()) {
        auto op = asyncLoads_.front();
        // framesLeft starts at 3, so three frames bring progress to 0.3, 0.6 and 0.9, and the
        // fourth switches. With activation withheld the operation stays at 0.9 at the front of the
        // queue, and the loads behind it wait too.
        if (op->framesLeft > 0) {
            --op->framesLeft;
            op->progress = 0.9f * static_cast<float>(3 - op->framesLeft) / 3.0f;
        } else if (op->allowSceneActivation) {
            // Taken off the list before the switch, because the new scene may queue loads of its
            // own. The local op keeps the operation alive meanwhile.
            asyncLoads_.erase(asyncLoads_.begin());
            switchTo(op->buildIndex);
            op->progress = 1.0f;
            op->isDone = true;
        }
    }
}

// Empties the active scene, replaces it, builds the new one and then tells the listeners. Kept
// objects are untouched.
void Engine::switchTo(int buildIndex) {
    // The old scene goes first: its objects run their deactivation and destruction steps.
    while (!active_->roots_.empty()) {
        SceneObject& root = *active_->roots_.back();
        teardown(root);
        active_->roots_.pop_back();
    }
    const SceneEntry& entry = buildList_[buildIndex];
    active_ = std::make_unique<Scene>(entry.name, entry.buildIndex);
    // Holds back the awake steps until endBuild(), so they see the whole scene and not a
    // half-built one.
    beginBuild();
    try {
        if (entry.build) entry.build(*active_);
    } catch (const std::exception& e) {
        // A failed build does not undo anything: the objects made so far stay, come to life in
        // endBuild(), and the listeners are still told.
        Log::error("Scene \"" + entry.name + "\" failed to build: " + e.what());
    }
    endBuild();
    // Iterates over a copy because a listener may add or remove listeners. One removed during this
    // loop is still called this time, and one added waits for the next load.
    auto listeners = loadedListeners_;
    for (auto& [id, listener] : listeners) {
        try {
            listener(*active_);
        } catch (const std::exception& e) {
            Log::error(std::string("Exception in a scene-loaded listener: ") + e.what());
        }
    }
}

// --- objects --------------------------------------------------------------------------------

SceneObject& Engine::create(const std::string& name, SceneObject* parent) {
    noteTreeChange();
    std::unique_ptr<SceneObject> owned(new SceneObject(name));
    SceneObject& o = *owned;
    // A child joins its parent's scene, so something created under a kept object is kept as well.
    // Without a parent it becomes a root of the active scene.
    if (parent) {
        o.parent_ = parent;
        o.scene_ = parent->scene_;
        parent->children_.push_back(std::move(owned));
    } else {
        o.scene_ = active_.get();
        active_->roots_.push_back(std::move(owned));
    }
    // Inside a build the object waits in unborn_ and its components stay asleep. Outside one it is
    // born at once, and each component then wakes as it is attached.
    if (buildDepth_ > 0)
        unborn_.emplace_back(o);
    else
        o.born_ = true;
    return o;
}

// Inside another build, the endBuild() here only lowers the depth, and the creation steps wait for
// the outermost one. If the builder throws, the partly built root is still returned and remains in
// the scene.
SceneObject& Engine::instantiate(const Template& tmpl, SceneObject* parent) {
    beginBuild();
    SceneObject& root = create(tmpl.name, parent);
    try {
        if (tmpl.build) tmpl.build(root);
    } catch (const std::exception& e) {
        Log::error("Template \"" + tmpl.name + "\" failed to build: " + e.what());
    }
    endBuild();
    return root;
}

void Engine::beginBuild() { ++buildDepth_; }

void Engine::endBuild() {
    // Only the outermost endBuild() goes on: at depth 2 the first call leaves 1 and returns, the
    // second reaches 0 and wakes the batch. A call without a matching beginBuild() does nothing.
    if (buildDepth_ == 0 || --buildDepth_ > 0) return;
    // Moved out first, since an awake step may instantiate a template, whose own endBuild() must
    // handle just its own objects.
    auto batch = std::move(unborn_);
    unborn_.clear();
    // The whole batch is marked born before any step runs. An awake step that activates another
    // object of the batch, or adds a component to it, then wakes it instead of finding it unborn.
    for (auto& ref : batch)
        if (SceneObject* o = ref.get()) o->born_ = true;
    // Creation steps in creation order, once the whole batch exists.
    for (auto& ref : batch) {
        SceneObject* o = ref.get();
        // Inactive objects are passed over here. Being born already, they wake through
        // activationChanged() once they are activated.
        if (o && !o->destroyPending_ && o->activeInHierarchy()) bringToLife(*o);
    }
}

// Brings each component as far as it can go: awake once, even if disabled, then onEnable if it is
// enabled, then a place in the start queue. Components already live are skipped, so repeated calls
// are harmless. Awake and onEnable of one component run before those of the next.
void Engine::bringToLife(SceneObject& o) {
    // By index: an awake step may add components.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.destroyed_) continue;
        if (!c.awoken_) {
            // Set before the call, because awake may add a component, which re-enters this method
            // for the same object and must not run awake twice.
            c.awoken_ = true;
            guarded(c, "awake", [&] { c.awake(); });
        }
        // Checked after awake, which may have disabled the component or deactivated its object.
        if (c.enabled_ && !c.live_ && o.activeInHierarchy() && !c.destroyed_) {
            c.live_ = true;
            guarded(c, "onEnable", [&] { c.onEnable(); });
            // startQueued_ keeps a component that is switched off and on again before its start
            // step from being queued twice.
            if (!c.started_ && !c.startQueued_) {
                c.startQueued_ = true;
                startQueue_.emplace_back(c);
            }
        }
    }
}

// Stores the component's position in each list so that forget() can clear it without a search.
void Engine::registerComponent(Component& c) {
    noteTreeChange();
    c.slot_ = components_.size();
    components_.push_back(&c);
    // A bit mask whose bit numbers match the lists forEachLive() is given: 0 fixedUpdate, 1
    // update, 2 lateUpdate. A value of 5, for example, puts the component into lists 0 and 2.
    const unsigned steps = c.frameSteps();
    for (int k = 0; k < 3; ++k)
        if (steps & (1u << k)) {
            c.stepSlots_[k] = steppers_[k].size();
            steppers_[k].push_back(&c);
        }
}

// Nulls the entries instead of erasing them, because a loop may be walking these lists and the
// slots stored in other components must stay right. Comparing the pointer first protects an entry
// that belongs to another component.
void Engine::forget(Component& c) {
    noteTreeChange();
    if (c.slot_ < components_.size() && components_[c.slot_] == &c) {
        components_[c.slot_] = nullptr;
        ++deadComponents_;
    }
    for (int k = 0; k < 3; ++k) {
        auto& list = steppers_[k];
        if (c.stepSlots_[k] < list.size() && list[c.stepSlots_[k]] == &c) list[c.stepSlots_[k]] = nullptr;
    }
}

void Engine::compactLists() {
    // Compacting costs a full pass, so it waits for more than 256 dead entries that also make up
    // over a quarter of the list. With 300 dead, a list of 1000 is compacted (1200 > 1000) but one
    // of 2000 is not.
    if (deadComponents_ <= 256 || deadComponents_ * 4 <= components_.size()) return;
    std::erase(components_, nullptr);
    // Erasing moves the survivors, so their stored slots must be renumbered, or forget() would
    // miss them later.
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->slot_ = i;
    deadComponents_ = 0;
    for (int k = 0; k < 3; ++k) {
        std::erase(steppers_[k], nullptr);
        for (std::size_t i = 0; i < steppers_[k].size(); ++i) steppers_[k][i]->stepSlots_[k] = i;
    }
}

void Engine::componentAttached(Component& c) {
    SceneObject& o = *c.owner_;
    // During a build the owner is not born yet, and endBuild() wakes the component instead.
    if (o.born_ && o.activeInHierarchy()) bringToLife(o);
}

void Engine::activationChanged(SceneObject& object, bool nowActive) {
    if (nowActive) {
        std::function<void(SceneObject&)> wake = [&](SceneObject& o) {
            // An object switched off itself stays asleep with everything below it, even though its
            // ancestor has become active.
            if (!o.activeSelf_) return;
            if (o.born_) bringToLife(o);
            for (std::size_t i = 0; i < o.childCount(); ++i) wake(o.child(i));
        };
        wake(object);
    } else {
        std::function<void(SceneObject&)> sleep = [&](SceneObject& o) {
            // The object that started the change may already be marked inactive, so it is exempt
            // from this test. Inactive descendants were asleep before and are skipped.
            if (&o != &object && !o.activeSelf_) return;
            for (auto& c : o.components_) {
                // Done for components that are not live too, since a disabled one may still have
                // routines.
                c->stopAllRoutines();
                if (c->live_) {
                    c->live_ = false;
                    guarded(*c, "onDisable", [&] { c->onDisable(); });
                }
            }
            for (std::size_t i = 0; i < o.childCount(); ++i) sleep(o.child(i));
        };
        sleep(object);
    }
}

// Acts only on a component that has had its awake step; the first awakening belongs to
// bringToLife(). Unlike deactivation, no routine is stopped here. Setting live_ before each
// callback keeps a nested change from repeating it.
void Engine::enableChanged(Component& c) {
    if (c.destroyed_ || !c.owner_) return;
    if (c.enabled_) {
        if (c.owner_->born_ && c.awoken_ && c.owner_->activeInHierarchy() && !c.live_) {
            c.live_ = true;
            guarded(c, "onEnable", [&] { c.onEnable(); });
            if (!c.started_ && !c.startQueued_) {
                c.startQueued_ = true;
                startQueue_.emplace_back(c);
            }
        }
    } else if (c.live_) {
        c.live_ = false;
        guarded(c, "onDisable", [&] { c.onDisable(); });
    }
}

void Engine::destroy(SceneObject& object) {
    // A second request is ignored. The flag also hides the object from the name and tag searches
    // at once, although it lives on until runDestroys().
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    destroyQueue_.emplace_back(object);
}

// Has no pending flag, so a component may be queued twice; runDestroys() skips the second entry.
void Engine::destroy(Component& component) { componentDestroyQueue_.emplace_back(component); }

void Engine::destroy(SceneObject& object, double seconds) {
    // Written as a negation so that NaN, like zero and negative delays, ends up in the plain
    // destroy.
    if (!(seconds > 0.0)) {
        destroy(object);
        return;
    }
    delayedDestroys_.push_back({Ref<SceneObject>(&object), Time::time_ + seconds});
}

// Moves the whole tree the object belongs to, from its root down, because only roots are owned by
// a scene. No component callback runs for the move.
void Engine::keep(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent_) root = root->parent_;
    if (root->scene_ == kept_.get()) return;
    auto& roots = root->scene_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == root; });
    if (it == roots.end()) return;
    // Ownership is taken out before the erase, which would otherwise delete the tree.
    std::unique_ptr<SceneObject> owned = std::move(*it);
    roots.erase(it);
    noteTreeChange();
    forTree(*owned, [this](SceneObject& o) { o.scene_ = kept_.get(); });
    kept_->roots_.push_back(std::move(owned));
}

// Deactivates the whole tree first, then runs the destruction steps, parents before children. It
// frees nothing: the caller drops the object afterwards.
void Engine::teardown(SceneObject& object) {
    noteTreeChange();
    if (object.activeInHierarchy()) activationChanged(object, false);
    forTree(object, [this](SceneObject& o) {
        o.destroyPending_ = true;
        for (auto& c : o.components_) {
            if (c->destroyed_) continue;
            c->stopAllRoutines();
            // A component that never awoke has nothing to undo and gets no onDestroy.
            if (c->awoken_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
            c->destroyed_ = true;
            forget(*c);
            // Systems hear of it after onDestroy but while the component's memory is still valid,
            // so they can drop what they hold on it.
            tellSystemsDestroyed(*c);
        }
    });
}

// Searches depth first, parent before child, the active scene before the kept one. An inactive or
// dying object hides its whole subtree.
SceneObject* Engine::find(const std::string& name) const {
    SceneObject* found = nullptr;
    std::function<bool(SceneObject&)> search = [&](SceneObject& o) {
        if (!o.activeSelf_ || o.destroyPending_) return false;
        if (o.name == name) {
            found = &o;
            return true;
        }
        for (auto& c : o.children_)
            if (search(*c)) return true;
        return false;
    };
    for (Scene* s : {active_.get(), kept_.get()})
        for (auto& r : s->roots_)
            if (search(*r)) return found;
    return nullptr;
}

std::vector<SceneObject*> Engine::findAllWithTag(const std::string& tag) const {
    std::vector<SceneObject*> found;
    std::function<void(SceneObject&)> search = [&](SceneObject& o) {
        if (!o.activeSelf_ || o.destroyPending_) return;
        if (o.tag == tag) found.push_back(&o);
        for (auto& c : o.children_) search(*c);
    };
    for (Scene* s : {active_.get(), kept_.get()})
        for (auto& r : s->roots_) search(*r);
    return found;
}

// Gives the first match in the order of findAllWithTag(), which is the same walk as find().
SceneObject* Engine::findWithTag(const std::string& tag) const {
    auto all = findAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

SceneObject* Engine::findPath(const std::string& path) const {
    if (SceneObject* o = active_->find(path)) return o;
    return kept_->find(path);
}

std::vector<Component*> Engine::componentsNamed(const std::string& typeName, bool includeInactive) const {
    std::vector<Component*> found;
    for (Component* c : components_)
        if (c && !c->destroyed_ && (includeInactive || c->live_) && typeName == c->typeName()) found.push_back(c);
    return found;
}

// --- routines -------------------------------------------------------------------------------

std::shared_ptr<RoutineState> Engine::startRoutine(Component& owner, const std::string& name, Routine routine) {
    auto state = std::make_shared<RoutineState>();
    Routine::Handle h = routine.release();
    h.promise().state = state;
    state->handle = h;
    state->owner = &owner;
    state->name = name;
    owner.routines_.push_back(state);
    resume(state);
    return state;
}

void Engine::resume(const std::shared_ptr<RoutineState>& state) {
    if (state->done || !state->handle) return;
    // Rebuilds the typed handle from the stored address, as the promise is needed to read the
    // failure.
    auto h = Routine::Handle::from_address(state->handle.address());
    state->running = true;
    h.resume();
    state->running = false;
    if (h.done()) {
        if (auto failure = h.promise().failure) {
            try {
                // The exception was kept in the promise; rethrowing it here is how its message is
                // reached for the log.
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                logFailure(state->owner, ("routine \"" + state->name + "\"").c_str(), e.what());
            } catch (...) {
                logFailure(state->owner, ("routine \"" + state->name + "\"").c_str(), "unknown exception");
            }
        }
        state->done = true;
        state->destroyFrame();
    } else if (state->stopRequested) {
        state->done = true;
        state->destroyFrame();
    }
}

void Engine::scheduleSeconds(std::shared_ptr<RoutineState> state, double seconds) {
    // waitOrder_ breaks ties, so waits due at the same time resume in the order they began.
    timed_.push(TimedWait{Time::time_ + seconds, waitOrder_++, framesRun_, std::move(state)});
}

void Engine::scheduleNextFrame(std::shared_ptr<RoutineState> state) {
    nextFrameWaits_.push_back(FrameWait{framesRun_, std::move(state)});
}

void Engine::scheduleEndOfFrame(std::shared_ptr<RoutineState> state) {
    endOfFrameWaits_.push_back(FrameWait{framesRun_, std::move(state)});
}

void Engine::resumeTimed() {
    // A wait never ends in the frame it began, even a wait of 0 seconds.
    std::vector<TimedWait> notYet;
    // The small tolerance absorbs rounding in the summed clock, which could otherwise delay a wait
    // by a frame.
    while (!timed_.empty() && timed_.top().wake <= Time::time_ + 1e-9) {
        TimedWait w = timed_.top();
        timed_.pop();
        if (w.state->done) continue;
        if (w.frame >= framesRun_) {
            // Set aside until the loop ends: pushed straight back, it would still be due and the
            // loop would not finish. A wait of 0 seconds begun in frame 10 is set aside in frame
            // 10 and resumes in frame 11.
            notYet.push_back(std::move(w));
            continue;
        }
        resume(w.state);
    }
    for (auto& w : notYet) timed_.push(std::move(w));
}

// Resumes waits stamped with a frame below `before`. For next-frame waits that is the current
// frame: one begun in frame 10 stays then and resumes in 11. End-of-frame waits pass the current
// frame plus one, so one begun in frame 10 resumes at the end of 10.
void Engine::resumeFrameWaits(std::vector<FrameWait>& list, std::int64_t before) {
    // Moved out so that a routine waiting again appends to the emptied list and is not visited
    // twice in this pass.
    auto due = std::move(list);
    list.clear();
    for (auto& w : due) {
        if (w.state->done) continue;
        // A held owner's wait keeps its old frame number, so it is due as soon as the hold ends.
        if (w.frame >= before || heldHere(w.state->owner))
            list.push_back(std::move(w));
        else
            resume(w.state);
    }
}

// --- systems --------------------------------------------------------------------------------

void Engine::adopt(std::type_index type, std::unique_ptr<EngineSystem> system, Phase phase) {
    if (!system) throw std::logic_error(std::string("installing an empty system for ") + type.name());
    if (findSystem(type)) throw std::logic_error(std::string("a system is already installed for ") + type.name());
    // The phase list only borrows the pointer; systems_ owns the system.
    phases_[static_cast<int>(phase)].push_back(system.get());
    systems_.push_back(InstalledSystem{type, std::move(system)});
}

EngineSystem* Engine::findSystem(std::type_index type) const {
    for (auto& s : systems_)
        if (s.type == type) return s.system.get();
    return nullptr;
}

void Engine::runPhase(Phase phase, double dt) {
    // By index and up to the count at the start: a system's work may install another (the
    // list may move), which waits for the next time this phase runs.
    auto& list = phases_[static_cast<int>(phase)];
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) list[i]->run(dt);
}

void Engine::tellSystemsDestroyed(Component& c) {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->componentDestroyed(c);
}

// --- the frame ------------------------------------------------------------------------------

void Engine::post(std::function<void()> task) {
    std::lock_guard lock(postMutex());
    postedTasks().push_back(std::move(task));
}

// The tasks are swapped out under the lock and run without it. A task may therefore call post()
// without blocking on the mutex, and what it posts runs in the next frame.
void Engine::drainPosted() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(postMutex());
        tasks.swap(postedTasks());
    }
    for (auto& task : tasks) {
        try {
            task();
        } catch (const std::exception& e) {
            Log::error(std::string("Exception in a main-thread task: ") + e.what());
        }
    }
}

void Engine::deliverPauseNotices() {
    for (bool paused : Application::takeNotices()) {
        // Set before the callbacks for each notice in turn, so that the flag agrees with the value
        // they are given.
        Application::paused_ = paused;
        for (auto& [id, listener] : Application::listeners()) {
            try {
                listener(paused);
            } catch (const std::exception& e) {
                Log::error(std::string("Exception in a pause listener: ") + e.what());
            }
        }
        // The count is fixed up front, so components added by a callback do not get this notice.
        // Indexing copes with the list growing.
        const std::size_t n = components_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = components_[i];
            if (c && c->live_) guarded(*c, "onApplicationPause", [&] { c->onApplicationPause(paused); });
        }
    }
}

void Engine::runStarts() {
    // Repeats until the queue stays empty, so that components brought to life by a start step are
    // started before the update that follows.
    while (!startQueue_.empty()) {
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (auto& ref : queue) {
            Component* c = ref.get();
            if (!c || c->destroyed_) continue;
            // Cleared before the live test, or a component disabled before its start could not be
            // queued again.
            c->startQueued_ = false;
            if (!c->live_ || c->started_) continue;  // queued again when it next comes alive
            c->started_ = true;
            guarded(*c, "start", [&] { c->start(); });
        }
    }
}

void Engine::forEachLive(int list, void (Component::*step)(), const char* name) {
    // Components added during the loop wait for their start step.
    const auto& components = steppers_[list];
    const std::size_t n = components.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components[i];
        // started_ keeps out a component that came alive after the last runStarts(), so its first
        // step comes after its start.
        if (c && c->live_ && c->started_ && !heldHere(c)) guarded(*c, name, [&] { (c->*step)(); });
    }
}

int Engine::addHold(std::function<bool()> holds) {
    const int id = nextHoldId_++;
    holds_.emplace_back(id, std::move(holds));
    return id;
}

void Engine::removeHold(int id) {
    std::erase_if(holds_, [id](const auto& h) { return h.first == id; });
}

// Settles the hold once for the whole frame, so that its later parts agree. The tests are asked
// only until one holds. An empty test, or one that throws, counts as not holding.
void Engine::decideHold() {
    bool held = Application::paused();
    // On a copy: a test may add or remove holds.
    const auto holds = holds_;
    for (const auto& [id, holdsNow] : holds) {
        if (held) break;
        try {
            held = holdsNow && holdsNow();
        } catch (const std::exception& e) {
            Log::error(std::string("Exception in a hold test: ") + e.what());
        }
    }
    held_ = held;
    Time::held_ = held;
}

// Components of kept objects are not held, nor is one without an owner.
bool Engine::heldHere(const Component* c) const {
    return held_ && c && c->owner_ && c->owner_->scene() == active_.get();
}

void Engine::runDestroys() {
    // Loops because a destruction step may ask for more destroys, which are then done in the same
    // pass.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        auto components = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& ref : components) {
            Component* c = ref.get();
            if (!c || c->destroyed_) continue;
            c->stopAllRoutines();
            if (c->live_) {
                c->live_ = false;
                guarded(*c, "onDisable", [&] { c->onDisable(); });
            }
            if (c->awoken_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
            c->destroyed_ = true;
            forget(*c);
            tellSystemsDestroyed(*c);
            auto& list = c->owner_->components_;
            // Frees the component, so it comes after everything that still uses it.
            std::erase_if(list, [c](auto& p) { return p.get() == c; });
        }
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : objects) {
            SceneObject* o = ref.get();
            // The reference is empty if the object went with its parent earlier in this batch.
            if (!o) continue;
            teardown(*o);
            std::unique_ptr<SceneObject> owned = o->detach();  // dropped here
        }
    }
    compactLists();
}

void Engine::frame(double dt) {
    // The negated test turns NaN as well as negative values into 0.
    if (!(dt >= 0.0)) dt = 0.0;
    // Counted first, because waits begun during the frame are stamped with this number.
    ++framesRun_;
    Time::frames_ = framesRun_;

    // Destroys asked for between frames are done before this frame sees anything.
    runDestroys();

    // 1. scene change
    applySceneChange();

    // 2. input, then the main-thread queue and the application's notices, then whether the
    // game is held this frame
    Input::latch();
    drainPosted();
    deliverPauseNotices();
    decideHold();

    Time::unscaledDelta_ = dt;
    // A held frame adds no scaled time, so the accumulator does not grow and timed waits come no
    // closer, while unscaled time goes on.
    Time::delta_ = held_ ? 0.0 : dt * Time::scale_;
    Time::unscaledTime_ += dt;
    Time::time_ += Time::delta_;

    // 3. physics steps
    stepAccumulator_ += Time::delta_;
    const auto stepsBegin = std::chrono::steady_clock::now();
    // Spends the scaled time in whole steps and carries the rest over. If the step were 0.02, a
    // frame of 0.05 would run two steps, leave 0.01 and give a stepFraction_ of 0.5. The tolerance
    // lets a step run despite rounding, which can leave the rest slightly negative; hence the
    // clamp below.
    while (stepAccumulator_ + 1e-9 >= Time::kFixedStep) {
        stepAccumulator_ -= Time::kFixedStep;
        Time::inFixedStep_ = true;
        // Run before each step, so a component created in one step is started before the next.
        runStarts();
        forEachLive(0, &Component::fixedUpdate, "fixedUpdate");
        runPhase(Phase::physicsStep, Time::kFixedStep);
        ++Time::steps_;
        Time::inFixedStep_ = false;
    }
    Time::stepFraction_ = std::clamp(stepAccumulator_ / Time::kFixedStep, 0.0, 1.0);
    stepSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - stepsBegin).count();

    // 4. start steps, then per-frame steps
    runStarts();
    forEachLive(1, &Component::update, "update");

    // 5. routines
    resumeFrameWaits(nextFrameWaits_, framesRun_);
    resumeTimed();

    // 6. animators
    runPhase(Phase::animate, Time::delta_);

    // 7. after-frame steps
    forEachLive(2, &Component::lateUpdate, "lateUpdate");

    // 8. audio (the sound output takes this frame's plays), then draw
    runPhase(Phase::audio, Time::unscaledDelta_);
    runPhase(Phase::draw, Time::unscaledDelta_);

    // 9. end-of-frame routines (those that wait again go to the next frame's end)
    resumeFrameWaits(endOfFrameWaits_, framesRun_ + 1);

    // 10. deferred destroys, with the delayed ones now due
    if (!delayedDestroys_.empty()) {
        // destroy() only queues the object, so calling it from inside the erase is fine; the
        // runDestroys() below removes it in this same frame.
        std::erase_if(delayedDestroys_, [this](const DelayedDestroy& d) {
            if (!d.object) return true;  // gone with its scene or its parent
            if (d.due > Time::time_ + 1e-9) return false;
            destroy(*d.object);
            return true;
        });
    }
    runDestroys();
}

namespace detail {
// The promise refers to its state weakly, and has none until startRoutine() sets it, so a
// coroutine resumed in another way fails here with a clear error.
static std::shared_ptr<RoutineState> stateOf(std::coroutine_handle<Routine::promise_type> h) {
    auto state = h.promise().state.lock();
    if (!state) throw std::logic_error("a routine waited without being started by a component");
    return state;
}
void scheduleSeconds(std::coroutine_handle<Routine::promise_type> h, double seconds) {
    Engine::current().scheduleSeconds(stateOf(h), seconds);
}
void scheduleNextFrame(std::coroutine_handle<Routine::promise_type> h) {
    Engine::current().scheduleNextFrame(stateOf(h));
}
void scheduleEndOfFrame(std::coroutine_handle<Routine::promise_type> h) {
    Engine::current().scheduleEndOfFrame(stateOf(h));
}
}  // namespace detail

}  // namespace pk

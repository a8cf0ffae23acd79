/*
 * Implements a component's enabled flag, its change counters and the control of its routines.
 * Routines start through the engine but are stopped here, through RoutineState entries held by
 * shared pointer. Setters that mark a change raise both the component's own version and the global
 * count.
 */
#include "platform/engine/Component.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace pk {

namespace {
std::uint64_t changes = 0;
std::uint64_t treeChanges = 0;
}  // namespace

std::uint64_t changeSerial() { return changes; }
void noteChange() { ++changes; }
std::uint64_t treeSerial() { return treeChanges; }
void noteTreeChange() { ++treeChanges; }

Component::~Component() { stopAllRoutines(); }

void Component::markChanged() {
    ++version_;
    noteChange();
}

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name; }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    markChanged();
    // The flag is already switched when the engine hears of it; with no engine, only the flag and
    // the counts change.
    if (Engine* engine = Engine::currentOrNull()) engine->enableChanged(*this);
}

void Component::startRoutine(const std::string& name, Routine routine) {
    if (!routine) return;
    if (destroyed_ || !owner_ || !owner_->activeInHierarchy()) {
        Log::error(std::string("Routine \"") + name + "\" of " + typeName() + " on \"" +
                   (owner_ ? owner_->path() : std::string("?")) +
                   "\" was not started: its object is inactive");
        return;  // dropping the Routine destroys the unstarted coroutine
    }
    // Finished routines leave their entries behind; prune now and then.
    if (routines_.size() >= 16)
        std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->done; });
    Engine::current().startRoutine(*this, name, std::move(routine));
}

void Component::stopRoutine(const std::string& name) {
    for (auto& s : routines_) {
        if (s->done || s->name != name) continue;
        // A coroutine's frame may be destroyed only while it is suspended, so one that stops
        // itself is just flagged, and its entry outlives the erase below because done is still
        // false.
        if (s->running) {
            s->stopRequested = true;
        } else {
            s->done = true;
            s->destroyFrame();
        }
    }
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->done; });
}

void Component::stopAllRoutines() {
    // Moved out first, so destructors run by destroyFrame find routines_ empty and cannot disturb
    // this loop.
    auto list = std::move(routines_);
    routines_.clear();
    for (auto& s : list) {
        if (s->done) continue;
        // The shared state can outlive this component, which also calls this from its destructor,
        // so the back pointer is cleared.
        s->owner = nullptr;
        if (s->running) {
            s->stopRequested = true;
        } else {
            s->done = true;
            s->destroyFrame();
        }
    }
}

// A running routine already asked to stop no longer counts, though its entry remains.
int Component::runningRoutines(const std::string& name) const {
    return static_cast<int>(std::count_if(routines_.begin(), routines_.end(), [&](auto& s) {
        return !s->done && !s->stopRequested && s->name == name;
    }));
}

int Component::runningRoutines() const {
    return static_cast<int>(std::count_if(routines_.begin(), routines_.end(),
                                          [](auto& s) { return !s->done && !s->stopRequested; }));
}

}  // namespace pk

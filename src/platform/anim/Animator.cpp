/*
 * Plays an AnimatorController on a scene object, keeping the current state and times of each layer
 * along with the values of bools and triggers. step() drives it: for each layer it enters the
 * starting state if needed, advances time while firing the events passed, then takes at most one
 * transition. Event handlers are methods of the object's components and may replace the controller
 * in the middle of a step. generation_ reveals this, and the methods that fire events then return
 * false so that work on the old layers stops.
 */
#include "platform/anim/Animator.h"

#include <cmath>

#include "platform/anim/AnimatorSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace pk {

namespace {
// Frame times add up with rounding error; a state counts as finished this close to its end.
constexpr double kTimeSlack = 1e-6;
// A looping state much shorter than the step would otherwise fire its events without end.
constexpr int kMaxPassesPerStep = 64;
}  // namespace

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // Counts up on every call, even for the same controller, because reset() rebuilds the layers
    // that a running step is using.
    ++generation_;
    reset();
}

// Sizes the value lists to match the controller's, so its indices fit them. States are only chosen
// here; step() enters them, so their events at time 0 wait until then.
void Animator::reset() {
    bools_.clear();
    triggers_.clear();
    layers_.clear();
    if (!controller_) return;
    for (const auto& b : controller_->bools) bools_.push_back(b.defaultValue ? 1 : 0);
    triggers_.assign(controller_->triggers.size(), 0);
    layers_.resize(controller_->layers.size());
    for (std::size_t i = 0; i < layers_.size(); ++i) layers_[i].state = controller_->layers[i].defaultIndex;
}

void Animator::setBool(const std::string& name, bool value) {
    // Having no controller is treated like an unknown name: it is logged and nothing changes.
    const int i = controller_ ? controller_->boolIndex(name) : -1;
    if (i < 0) {
        Log::error("Animator on \"" + object().path() + "\" has no bool \"" + name + "\"");
        return;
    }
    bools_[i] = value ? 1 : 0;
}

bool Animator::getBool(const std::string& name) const {
    const int i = controller_ ? controller_->boolIndex(name) : -1;
    if (i < 0) {
        Log::error("Animator on \"" + object().path() + "\" has no bool \"" + name + "\"");
        return false;
    }
    return bools_[i] != 0;
}

void Animator::setTrigger(const std::string& name) {
    const int i = controller_ ? controller_->triggerIndex(name) : -1;
    if (i < 0) {
        Log::error("Animator on \"" + object().path() + "\" has no trigger \"" + name + "\"");
        return;
    }
    triggers_[i] = 1;
    history_.push_back("trigger:" + name);
}

void Animator::resetTrigger(const std::string& name) {
    const int i = controller_ ? controller_->triggerIndex(name) : -1;
    if (i < 0) {
        Log::error("Animator on \"" + object().path() + "\" has no trigger \"" + name + "\"");
        return;
    }
    triggers_[i] = 0;
}

// Unlike the setters, this answers false for an unknown name without logging an error.
bool Animator::isTriggerSet(const std::string& name) const {
    const int i = controller_ ? controller_->triggerIndex(name) : -1;
    return i >= 0 && triggers_[i] != 0;
}

// Range check for the public getters. layers_ has as many entries as the controller has layers, so
// a non-null result also makes layers_[layer] valid.
const AnimatorController::Layer* Animator::layerData(int layer) const {
    if (!controller_ || layer < 0 || layer >= static_cast<int>(controller_->layers.size())) return nullptr;
    return &controller_->layers[layer];
}

std::string Animator::currentStateName(int layer) const {
    const auto* data = layerData(layer);
    if (!data) return std::string();
    const int s = layers_[layer].state;
    return s >= 0 ? data->states[s].name : std::string();
}

bool Animator::isInState(const std::string& state, int layer) const {
    return layerData(layer) && layers_[layer].state >= 0 && currentStateName(layer) == state;
}

double Animator::normalizedTime(int layer) const {
    const auto* data = layerData(layer);
    if (!data || layers_[layer].state < 0) return 0.0;
    const double length = data->states[layers_[layer].state].length;
    // Goes past 1 once the state has played through: 5 s in a state of length 2 gives 2.5, looping
    // or not. A state without length counts as finished.
    return length > 0.0 ? layers_[layer].elapsed / length : 1.0;
}

double Animator::stateTime(int layer) const { return layerData(layer) ? layers_[layer].time : 0.0; }

bool Animator::fire(const AnimatorController::Event& event) {
    // Remembered before the handler runs, to tell afterwards whether it called setController().
    const std::uint64_t generation = generation_;
    history_.push_back("event:" + event.handler);
    for (Component* c : object().getAll<Component>()) {
        // Only the first component that has the method gets the event; the search ends there even
        // if the call throws.
        if (!Registry::hasMethod(*c, event.handler)) continue;
        try {
            Registry::call(*c, event.handler, event.arg);
        } catch (const std::exception& e) {
            Log::error("Animation event \"" + event.handler + "\" on \"" + object().path() + "\" failed in " +
                       c->typeName() + ": " + e.what());
        }
        return generation == generation_;
    }
    Log::error("Animation event \"" + event.handler + "\" on \"" + object().path() + "\" has no receiver");
    // No handler ran, so the controller cannot have changed and the caller may go on.
    return true;
}

// Makes the state current before firing its events at time 0, so a handler that asks sees the new
// state. On false the caller must stop, since the layer may no longer exist. A negative state
// means the layer plays nothing.
bool Animator::enter(std::size_t layer, int state) {
    LayerPlay& play = layers_[layer];
    play.state = state;
    play.entered = true;
    play.time = 0.0;
    play.elapsed = 0.0;
    if (state < 0) return true;
    const auto keep = controller_;  // a handler may replace ours
    const auto& s = keep->layers[layer].states[state];
    history_.push_back("state:" + s.name);
    for (const auto& e : s.events) {
        if (e.time > 0.0) break;  // sorted by time
        if (!fire(e)) return false;
    }
    return true;
}

bool Animator::advance(std::size_t layer, double dt) {
    LayerPlay& play = layers_[layer];
    if (play.state < 0 || dt <= 0.0) return true;
    // Holds the old controller alive while its events are walked, even if a handler replaces it.
    const auto keep = controller_;
    const auto& s = keep->layers[layer].states[play.state];
    const double start = play.time;
    double now = play.time + dt;
    // Never wraps, unlike time, so exit times and normalizedTime() count whole passes of a looping
    // state.
    play.elapsed += dt;

    const bool wraps = s.loop && s.length > 0.0;
    double from = start;
    // Events exactly at the starting time were fired by enter() or the previous step, so the first
    // pass leaves them out. After a wrap, events at 0 are due again and are included.
    bool fromInclusive = false;
    // Each pass covers the stretch up to the state's end. With a loop of length 1, time 0.9 and dt
    // 0.3, the first pass fires events after 0.9 up to 1.0, the second those from 0 to 0.2, and
    // time ends at about 0.2.
    for (int pass = 0;; ++pass) {
        const double to = std::min(now, s.length);
        for (const auto& e : s.events) {
            if (e.time > to) break;
            if (fromInclusive ? e.time >= from : e.time > from) {
                if (!fire(e)) return false;
            }
        }
        // Without a loop, time runs on past the length. Later steps then start beyond the last
        // event fired, so none repeats.
        if (!wraps || now < s.length) break;
        now -= s.length;
        from = 0.0;
        fromInclusive = true;
        if (pass + 1 >= kMaxPassesPerStep) {
            // Drops the remaining whole passes without firing their events, but keeps the position
            // within the loop.
            now = std::fmod(now, s.length);
            break;
        }
    }
    layers_[layer].time = now;
    return true;
}

void Animator::takeTransition(std::size_t layer) {
    const auto keep = controller_;
    const auto& data = keep->layers[layer];
    const LayerPlay& play = layers_[layer];
    if (play.state < 0) return;
    const auto& current = data.states[play.state];
    for (const auto& t : data.transitions) {
        // A negative fromIndex matches every state except the target itself, so it cannot restart
        // the current state over and over. A transition that names its source may lead back to it.
        if (t.fromIndex >= 0 ? t.fromIndex != play.state : t.toIndex == play.state) continue;
        // Uses elapsed because time wraps in a loop. With length 0.5, a sum of 0.4999999 already
        // counts as finished thanks to the slack.
        if (t.hasExitTime && play.elapsed + kTimeSlack < current.length) continue;
        // A transition without conditions holds at once, or as soon as its exit time is reached.
        bool holds = true;
        for (const auto& c : t.conditions) {
            if (c.kind == AnimatorController::Condition::Kind::Trigger)
                holds = triggers_[keep->triggerIndex(c.parameter)] != 0;
            else
                holds = (bools_[keep->boolIndex(c.parameter)] != 0) == c.expected;
            if (!holds) break;
        }
        if (!holds) continue;
        // Triggers are used up only when the whole transition is taken. One whose other conditions
        // fail stays set for a later step.
        for (const auto& c : t.conditions)
            if (c.kind == AnimatorController::Condition::Kind::Trigger) triggers_[keep->triggerIndex(c.parameter)] = 0;
        enter(layer, t.toIndex);
        // The first matching transition wins, so their order in the controller is their priority.
        return;
    }
}

void Animator::step(double dt) {
    if (!enabled() || !controller_) return;
    // A NaN or infinite step would stay in the accumulated times for good, and a negative one
    // would run them backwards.
    if (!std::isfinite(dt) || dt < 0.0) {
        Log::error("Animator on \"" + object().path() + "\" was stepped by " + std::to_string(dt) + " s; taken as 0");
        dt = 0.0;
    }
    const std::uint64_t generation = generation_;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        // The starting state is entered and then advanced by the same dt. A state reached by a
        // transition begins at 0 and first advances in the next step.
        if (!layers_[i].entered && !enter(i, layers_[i].state)) return;
        if (!advance(i, dt)) return;
        takeTransition(i);
        // takeTransition() does not pass on the result of enter(), so a controller replaced there
        // is noticed here, before the next layer is touched.
        if (generation != generation_) return;
    }
}

void Animator::onEnable() {
    if (Engine* engine = Engine::currentOrNull()) engine->system<AnimatorSystem>().add(*this);
}

void Animator::onDisable() {
    if (Engine* engine = Engine::currentOrNull()) engine->system<AnimatorSystem>().remove(*this);
}

// Destruction takes the same path as disabling, so it too removes the animator from
// AnimatorSystem.
void Animator::onDestroy() { onDisable(); }

void Animator::reflect(Reflector<Animator>& r) {
    r.setter("controller", [](Animator& a, const Json& graph, const FieldSource&) {
         // Goes through setController(), so a graph set by reflection also resets the values and
         // layers.
         a.setController(AnimatorController::fromJsonStrict(graph));
     })
        .method("setTrigger", &Animator::setTrigger)
        .method("resetTrigger", &Animator::resetTrigger)
        .method("currentState", &Animator::currentState)
        .field("history", &Animator::history_);
}

}  // namespace pk

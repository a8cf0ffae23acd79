/*
 * Collects a graph through chained calls and hands it over for checking only in build(). Each call
 * that adds to a state or transition works on the last one in the current layer, so the order of
 * calls decides what belongs to what. Calls with nothing to attach to are noted in misuse_ rather
 * than failing on the spot, which keeps the chain going until build() reports them.
 */
#include "platform/anim/AnimatorControllerBuilder.h"

#include "platform/engine/Log.h"

namespace pk {

AnimatorControllerBuilder::AnimatorControllerBuilder(std::string name) { controller_.name = std::move(name); }

AnimatorController::Layer& AnimatorControllerBuilder::currentLayer() {
    // The implicit layer appears only when something needs it, so a chain that starts with layer()
    // has no extra "Base". The returned reference lasts only until another layer is added, since
    // the vector may then move its elements.
    if (controller_.layers.empty()) layer("Base");
    return controller_.layers.back();
}

AnimatorControllerBuilder& AnimatorControllerBuilder::boolParam(const std::string& name, bool defaultValue) {
    // Duplicates are accepted here and come to light in build().
    controller_.bools.push_back({name, defaultValue});
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::trigger(const std::string& name) {
    controller_.triggers.push_back(name);
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::layer(const std::string& name) {
    AnimatorController::Layer added;
    added.name = name;
    controller_.layers.push_back(std::move(added));
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::state(const std::string& name, double lengthSeconds, bool loop) {
    currentLayer().states.push_back(AnimatorController::State{name, lengthSeconds, loop, {}});
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::event(double timeSeconds, const std::string& handler, Json arg) {
    auto& states = currentLayer().states;
    // Only the current layer counts: after layer("UI"), an event before that layer's first state
    // is misuse even if "Base" has states. Events may be added in any time order, as finish()
    // sorts them.
    if (states.empty())
        misuse_.push_back("event \"" + handler + "\" was added before any state");
    else
        states.back().events.push_back({timeSeconds, handler, std::move(arg)});
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::defaultState(const std::string& name) {
    // The name is looked up in build(), so the state may be added later in the chain.
    currentLayer().defaultState = name;
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::transition(const std::string& from, const std::string& to) {
    AnimatorController::Transition t;
    t.from = from;
    t.to = to;
    currentLayer().transitions.push_back(std::move(t));
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::whenTrigger(const std::string& trigger) {
    auto& list = currentLayer().transitions;
    if (list.empty())
        misuse_.push_back("trigger condition \"" + trigger + "\" was added before any transition");
    else
        list.back().conditions.push_back({AnimatorController::Condition::Kind::Trigger, trigger, true});
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::whenBool(const std::string& parameter, bool expected) {
    auto& list = currentLayer().transitions;
    if (list.empty())
        misuse_.push_back("bool condition \"" + parameter + "\" was added before any transition");
    else
        list.back().conditions.push_back({AnimatorController::Condition::Kind::Bool, parameter, expected});
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::exitTime(bool hasExitTime) {
    auto& list = currentLayer().transitions;
    if (list.empty())
        misuse_.push_back("exit time was set before any transition");
    else
        list.back().hasExitTime = hasExitTime;
    return *this;
}

std::shared_ptr<const AnimatorController> AnimatorControllerBuilder::build() const {
    // Misuse ends the build before the graph itself is checked, so problems that finish() would
    // find show up only once the misuse is gone.
    if (!misuse_.empty()) {
        for (const auto& m : misuse_) Log::error("Animator controller \"" + controller_.name + "\": " + m);
        Log::error("Animator controller \"" + controller_.name + "\" is unusable; using an empty one");
        return AnimatorController::empty(controller_.name);
    }
    // Passes a copy, so the builder keeps its graph and can be extended and built again.
    return AnimatorController::checked(controller_);
}

}  // namespace pk

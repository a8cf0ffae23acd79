#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

namespace pk {

// Plays an AnimatorController on its scene object. Headless there are no poses: what the
// game sees is the current state of each layer, its time, and the animation events, which
// call a registered operation of the first component of this object that has it.
//
// Each step, per layer: the first step enters the default state; the state's time then moves
// on by dt, firing the events whose time lies in (previous, current] (a looping state wraps
// and fires them again on every pass); then the first transition that holds (in declaration
// order, from this state or from "Any") switches at once to its target at time 0, where
// events at time 0 fire. At most one transition per layer per step. A trigger stays set
// until a transition that tests it is taken. An "Any" transition is not taken into the state
// already playing, so a held bool cannot restart it every frame.
//
// While live, the AnimatorSystem steps it once per frame with the scaled frame time; a
// disabled animator stands still and keeps its triggers, and carries on where it was when
// enabled again.
class Animator : public Component {
    PK_COMPONENT(Animator)
public:
    // Replaces the controller: parameters go back to their defaults, layers to their default
    // states (entered on the next step).
    void setController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    // Unknown parameter names are logged and ignored (getBool answers false).
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    bool isTriggerSet(const std::string& name) const;

    // The state playing in `layer` ("" with no controller or no such layer). Before the first
    // step this is the default state, not yet entered.
    std::string currentStateName(int layer = 0) const;
    std::string currentState() const { return currentStateName(0); }
    bool isInState(const std::string& state, int layer = 0) const;
    // Seconds spent in the current state (not wrapped by looping) over its length.
    double normalizedTime(int layer = 0) const;
    // Seconds into the current state's clip (wrapped by looping).
    double stateTime(int layer = 0) const;

    // Advances by dt seconds (the system does this every frame). Does nothing when disabled.
    void step(double dt);

    // What happened, in order: "trigger:<name>", "state:<name>", "event:<handler>".
    const std::vector<std::string>& history() const { return history_; }
    void clearHistory() { history_.clear(); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void reflect(Reflector<Animator>& r);

private:
    friend class AnimatorSystem;

    struct LayerPlay {
        int state = -1;
        bool entered = false;
        double time = 0.0;     // into the clip, wrapped
        double elapsed = 0.0;  // since entering
    };

    void reset();
    // Returns false when an event handler replaced the controller (the step must stop).
    bool enter(std::size_t layer, int state);
    bool advance(std::size_t layer, double dt);
    bool fire(const AnimatorController::Event& event);
    void takeTransition(std::size_t layer);
    const AnimatorController::Layer* layerData(int layer) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<char> bools_;
    std::vector<char> triggers_;
    std::vector<LayerPlay> layers_;
    std::vector<std::string> history_;
    std::uint64_t generation_ = 0;  // bumped by setController
    bool inSystem_ = false;
};

}  // namespace pk

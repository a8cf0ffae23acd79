#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"

namespace pk {

// Builds a controller in code:
//   AnimatorControllerBuilder("Splash")
//       .trigger("Level").boolParam("Ready", false)
//       .state("Intro", 2.0).event(0.0, "playsound", "intro").event(1.5, "OpenLevelPanel")
//       .state("Level", 1.0, true)
//       .transition("Intro", "Level").whenTrigger("Level")
//       .transition("Any", "Intro").whenBool("Ready", false).exitTime()
//       .build();
// States and transitions go to the current layer ("Base" unless layer() began another);
// event() adds to the last state, when...() and exitTime() to the last transition.
class AnimatorControllerBuilder {
public:
    explicit AnimatorControllerBuilder(std::string name);

    AnimatorControllerBuilder& boolParam(const std::string& name, bool defaultValue = false);
    AnimatorControllerBuilder& trigger(const std::string& name);
    AnimatorControllerBuilder& layer(const std::string& name);
    AnimatorControllerBuilder& state(const std::string& name, double lengthSeconds, bool loop = false);
    AnimatorControllerBuilder& event(double timeSeconds, const std::string& handler, Json arg = Json());
    AnimatorControllerBuilder& defaultState(const std::string& name);
    AnimatorControllerBuilder& transition(const std::string& from, const std::string& to);
    AnimatorControllerBuilder& whenTrigger(const std::string& trigger);
    AnimatorControllerBuilder& whenBool(const std::string& parameter, bool expected = true);
    AnimatorControllerBuilder& exitTime(bool hasExitTime = true);

    // The finished controller; a broken one is logged and comes back empty.
    std::shared_ptr<const AnimatorController> build() const;

private:
    AnimatorController::Layer& currentLayer();

    AnimatorController controller_;
    std::vector<std::string> misuse_;
};

}  // namespace pk

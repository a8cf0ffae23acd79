#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pk {

using Json = nlohmann::json;

// The states, transitions and parameters of an animation graph: plain data, built once (in
// code with AnimatorControllerBuilder, or from JSON) and shared read-only by every animator
// that plays it.
//
// JSON form:
//   { "name": "Splash",
//     "parameters": [ {"name": "Ready", "type": "bool", "default": false},
//                     {"name": "Level", "type": "trigger"} ],
//     "layers": [ { "name": "Base", "defaultState": "Intro",
//                   "states": [ {"name": "Intro", "length": 2.0, "loop": false,
//                                "events": [ {"time": 1.5, "handler": "OpenLevelPanel", "arg": 1} ]} ],
//                   "transitions": [ {"from": "Any", "to": "Intro", "hasExitTime": false,
//                                     "conditions": [ {"trigger": "Level"}, {"bool": "Ready", "value": true} ]} ] } ] }
class AnimatorController {
public:
    static constexpr const char* kAnyState = "Any";

    struct Event {
        double time = 0.0;  // seconds into the state
        std::string handler;
        Json arg;
    };
    struct State {
        std::string name;
        double length = 0.0;  // seconds
        bool loop = false;
        std::vector<Event> events;  // kept sorted by time
    };
    struct Condition {
        enum class Kind { Trigger, Bool };
        Kind kind = Kind::Trigger;
        std::string parameter;
        bool expected = true;  // for Bool
    };
    struct Transition {
        std::string from;  // a state name or kAnyState
        std::string to;
        std::vector<Condition> conditions;  // all must hold
        bool hasExitTime = false;            // and the from-state's length must have elapsed
        int fromIndex = -1;                  // resolved by finish(); -1 for any state
        int toIndex = -1;
    };
    struct Layer {
        std::string name;
        std::vector<State> states;
        std::string defaultState;  // empty: the first state
        std::vector<Transition> transitions;
        int defaultIndex = -1;  // resolved by finish()
        int indexOf(const std::string& state) const;
    };
    struct BoolParameter {
        std::string name;
        bool defaultValue = false;
    };

    std::string name;
    std::vector<BoolParameter> bools;
    std::vector<std::string> triggers;
    std::vector<Layer> layers;

    int boolIndex(const std::string& parameter) const;     // -1 when absent
    int triggerIndex(const std::string& parameter) const;  // -1 when absent

    // Resolves names to indices and returns what does not hold together (empty: usable).
    std::vector<std::string> finish();

    // A controller with nothing in it: animators playing it stay still.
    static std::shared_ptr<const AnimatorController> empty(const std::string& name);
    // A finished controller, or (with each problem logged) an empty one of the same name.
    static std::shared_ptr<const AnimatorController> checked(AnimatorController controller);
    static std::shared_ptr<const AnimatorController> fromJson(const Json& data);
    // The same for data that must be right (a screen file): throws std::runtime_error saying
    // what is wrong instead of falling back to an empty controller.
    static std::shared_ptr<const AnimatorController> fromJsonStrict(const Json& data);
    static std::shared_ptr<const AnimatorController> fromJsonText(const std::string& text,
                                                                 const std::string& source = "");
};

}  // namespace pk

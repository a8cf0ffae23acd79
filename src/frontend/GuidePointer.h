#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"

// One step of a guide: while the guide's animator is in `state`, the hand points at the first
// of `targets` (object paths from a root) that is on screen.
struct GuideStep {
    std::string state;
    std::vector<std::string> targets;
};
// {"state": "PlayBtn", "targets": ["Canvas/Body/Pages/ParkingLotPage/Play"]}
void readField(GuideStep& step, const pk::Json& value, const pk::FieldSource& source);

// Points a guide's hand at the control of its present step. The guide is the animator on this
// object (the first-run overlay's, the first level's hint's); the hand is moved under the
// control it points at, so it sits above it at any screen shape and goes where the control
// goes. The hand is hidden while the guide's animator is missing or disabled, in a state with
// no step, when none of the step's controls is shown, while one of `blockers` is shown (the
// loading panel after a launch), and for good once the component it `belongsTo` is gone.
class GuidePointer : public pk::Component {
    PK_COMPONENT(GuidePointer)
public:
    pk::Ref<pk::SceneObject> hand;
    std::vector<GuideStep> steps;
    std::vector<std::string> blockers;  // object paths
    // The hand sits inside the top of its control rather than above it (pedals, whose
    // neighbours crowd the space above them).
    bool inside = false;

    // The guide ends with `owner` (the first level's hint ends when its component is removed).
    void belongsTo(pk::Component& owner);
    // Adds a control to the step of `state` (made when missing), after those it has.
    void addTarget(const std::string& state, const std::string& path);

    void lateUpdate() override;

    // The path of the control the hand points at, "" while it is hidden.
    std::string pointingAt() const;

    static void reflect(pk::Reflector<GuidePointer>& r);

    // How far the hand bobs above its control, in reference units.
    static constexpr float kLift = 12.0f;
    static constexpr float kBob = 14.0f;

private:
    pk::SceneObject* wanted();
    pk::SceneObject* resolve(const std::string& path);
    void pointAt(pk::SceneObject* target);
    void bob();

    pk::Ref<pk::SceneObject> at_;
    pk::Ref<pk::Component> owner_;
    bool owned_ = false;
    std::map<std::string, pk::Ref<pk::SceneObject>> found_;
};

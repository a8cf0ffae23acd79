#pragma once
#include <utility>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"

// The first level's tutorial hint: the forward button moves the hint on to "brake", and the
// first brake ends the tutorial (the component removes itself; its object stays). The
// keyboard's gas and brake keys are those pedals' presses as well.
class FirstLevelDemo : public pk::Component {
    PK_COMPONENT(FirstLevelDemo)
public:
    void start() override;
    void update() override;
    // The button's clicks call `method` ("FwdBtn" or "BreakBtn") until the tutorial ends.
    void listenTo(pk::Button& button, const char* method);
    void onDestroy() override;

    void FwdBtn();
    void BreakBtn();

    static void reflect(pk::Reflector<FirstLevelDemo>& r);

private:
    pk::Ref<pk::Animator> anim;
    bool removed_ = false;  // destroying is deferred; later presses this frame must not reach it
    // The bindings it made, taken off their buttons when it goes, so a later press of the
    // pedal calls nothing instead of a component that is no more.
    std::vector<std::pair<pk::Ref<pk::Button>, int>> bindings_;
};

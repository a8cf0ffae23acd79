#pragma once
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"

// The first level's tutorial hint: the forward button moves the hint on to "brake", and the
// first brake ends the tutorial (the component removes itself; its object stays).
class FirstLevelDemo : public pk::Component {
    PK_COMPONENT(FirstLevelDemo)
public:
    void start() override;

    void FwdBtn();
    void BreakBtn();

    static void reflect(pk::Reflector<FirstLevelDemo>& r);

private:
    pk::Ref<pk::Animator> anim;
    bool removed_ = false;  // destroying is deferred; later presses this frame must not reach it
};

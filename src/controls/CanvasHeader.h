#pragma once
#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

// The in-level header: coin total and level number, the side on which the driving controls
// sit, the low-time warning on the timer, and the back button to the main menu.
class CanvasHeader : public pk::Component {
    PK_COMPONENT(CanvasHeader)
public:
    static inline pk::Ref<CanvasHeader> Instance;

    pk::Ref<pk::Text> LevelCount;
    pk::Ref<pk::Text> Coins;
    pk::Ref<pk::SceneObject> RHSC;  // "KestrelCanvasRHS", found at start
    pk::Ref<pk::SceneObject> LHSC;  // "KestrelCanvas", found at start
    pk::Ref<pk::Animator> TimerAnim;

private:
    bool enableAnim = false;

public:
    pk::Ref<pk::SceneObject> StL;  // shown with the right-hand layout
    pk::Ref<pk::SceneObject> StR;  // shown with the left-hand layout

    // Set by the scene data; kept for the layout of the header, no operation reads them.
    pk::Ref<pk::SceneObject> time;
    std::string RHS;
    std::string LHS;
    pk::Ref<pk::Image> StBtn;

    void start() override;
    void update() override;

    void backBtn();
    void SwitchControlsL();
    void SwitchControlsR();

    static void reflect(pk::Reflector<CanvasHeader>& r);
};

#include "scenes/ControlsRig.h"

#include <string>

#include "controls/CanvasHeader.h"
#include "controls/CarControls.h"
#include "controls/GearSliderControl.h"
#include "controls/Kestrel_Gear_Custom.h"
#include "platform/anim/AnimatorControllerBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/Vehicle.h"

namespace scenes {

namespace {
// Sprite names of the scene's art.
constexpr const char* kDriveSprite = "GearD";
constexpr const char* kReverseSprite = "GearR";

pk::SceneObject& imageObject(const std::string& name, pk::SceneObject& parent, const std::string& sprite) {
    auto& o = pk::create(name, &parent);
    o.add<pk::Image>().sprite = sprite;
    return o;
}

pk::Button& buttonObject(const std::string& name, pk::SceneObject& parent, const std::string& sprite) {
    auto& o = imageObject(name, parent, sprite);
    return o.add<pk::Button>();
}

// A pedal or held button: pressing sets the side's control state, letting go (or the
// canvas being hidden) clears it.
pk::SceneObject& holdObject(const std::string& name, pk::SceneObject& parent, const std::string& sprite,
                            pk::VehicleControls& controls, const char* setter) {
    auto& o = imageObject(name, parent, sprite);
    auto& hold = o.add<pk::HoldButton>();
    hold.onPress.addBinding(pk::Ref<pk::Component>(&controls), setter, true);
    hold.onRelease.addBinding(pk::Ref<pk::Component>(&controls), setter, false);
    return o;
}

pk::Text& textObject(const std::string& name, pk::SceneObject& parent) {
    auto& t = pk::create(name, &parent).add<pk::Text>();
    t.fontSize = 28;
    t.color = pk::Color::white();
    return t;
}

// The low-time warning: a looping pulse, authored disabled; the header enables it.
std::shared_ptr<const pk::AnimatorController> timerWarningController() {
    return pk::AnimatorControllerBuilder("TimerWarning").state("Pulse", 0.5, true).build();
}

ControlCanvas buildSide(pk::SceneObject& parent, const std::string& canvasName, const std::string& sliderName,
                        CarControls& gearDisplay) {
    ControlCanvas side;
    auto& canvas = pk::create(canvasName, &parent);
    side.canvas = canvas;
    // Only the visible side's controls are live, so only they feed the car.
    auto& controls = canvas.add<pk::VehicleControls>();
    side.accelerator = holdObject("Accelerator", canvas, "Accelerator", controls, "setGas");
    side.brake = holdObject("Brake", canvas, "Brake", controls, "setBrake");
    side.handbrake = holdObject("Handbrake", canvas, "Handbrake", controls, "setHandbrake");
    side.steering = imageObject("SteeringWheel", canvas, "SteeringWheel");
    auto& turn = pk::create("TurnButtons", &canvas);
    side.turnButtons = turn;
    holdObject("TurnLeft", turn, "TurnLeft", controls, "setLeft");
    holdObject("TurnRight", turn, "TurnRight", controls, "setRight");

    auto& slider = pk::create(sliderName, &canvas);
    side.gearSlider = slider;
    auto& bar = slider.add<pk::Scrollbar>();
    bar.setSize(0.34f);
    slider.add<GearSliderControl>().slider = bar;

    auto& gear = buttonObject("GearButton", canvas, kDriveSprite);
    side.gearButton = gear.object();
    gear.onClick.addBinding(pk::Ref<pk::Component>(&gearDisplay), "Gear");
    gearDisplay.GearI.emplace_back(gear.object().get<pk::Image>());
    return side;
}
}  // namespace

ControlsRig buildControls(pk::SceneObject& canvas) {
    pk::BuildScope scope;
    ControlsRig rig;

    // --- header ---------------------------------------------------------------------------
    auto& header = pk::create("CanvasHeader", &canvas);
    rig.header = header;
    auto& h = header.add<CanvasHeader>();
    rig.canvasHeader = h;
    h.Coins = textObject("Coins", header);
    h.LevelCount = textObject("LevelCount", header);

    buttonObject("BackButton", header, "Back").onClick.addBinding(pk::Ref<pk::Component>(&h), "backBtn");
    auto& stL = buttonObject("StL", header, "SwitchLeft");
    stL.onClick.addBinding(pk::Ref<pk::Component>(&h), "SwitchControlsR");
    h.StL = stL.object();
    auto& stR = buttonObject("StR", header, "SwitchRight");
    stR.onClick.addBinding(pk::Ref<pk::Component>(&h), "SwitchControlsL");
    h.StR = stR.object();

    h.time = imageObject("Time", header, "Clock");
    h.StBtn = imageObject("StBtn", header, "Steering").get<pk::Image>();
    h.RHS = "ControlsRight";
    h.LHS = "ControlsLeft";

    auto& warning = pk::create("TimerWarning", &header);
    auto& anim = warning.add<pk::Animator>();
    anim.setController(timerWarningController());
    anim.setEnabled(false);
    h.TimerAnim = anim;

    // --- gear display and the two control canvases -----------------------------------------
    auto& display = pk::create("CarControls", &canvas).add<CarControls>();
    rig.carControls = display;
    display.GD = kDriveSprite;
    display.GR = kReverseSprite;
    display.Pressed = "PedalPressed";
    display.Unpressed = "PedalUp";

    rig.left = buildSide(canvas, "KestrelCanvas", "ScrollbarGL", display);
    rig.right = buildSide(canvas, "KestrelCanvasRHS", "ScrollbarGR", display);
    display.LeftHS = rig.left.canvas;
    display.RightHS = rig.right.canvas;
    display.AccelButton = {rig.left.accelerator->get<pk::Image>(), rig.right.accelerator->get<pk::Image>()};

    // Created after the sliders, though inside one build the order does not matter.
    rig.gearCustom = pk::create("KestrelGearCustom", &canvas).add<Kestrel_Gear_Custom>();

    return rig;
}

}  // namespace scenes

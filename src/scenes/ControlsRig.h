#pragma once
#include "platform/engine/Ref.h"

namespace pk {
class SceneObject;
}
class CanvasHeader;
class CarControls;
class Kestrel_Gear_Custom;

namespace scenes {

// One side's on-screen driving controls ("KestrelCanvas" for the left-hand layout,
// "KestrelCanvasRHS" for the right-hand one).
struct ControlCanvas {
    pk::Ref<pk::SceneObject> canvas;
    // The pedals and buttons carry a HoldButton bound to the canvas's VehicleControls:
    // held sets its setGas / setBrake / setHandbrake / setLeft / setRight, let go clears it.
    pk::Ref<pk::SceneObject> accelerator;  // "Accelerator" pedal
    pk::Ref<pk::SceneObject> brake;        // "Brake" pedal
    pk::Ref<pk::SceneObject> handbrake;    // "Handbrake" button
    pk::Ref<pk::SceneObject> steering;     // "SteeringWheel" (an image only)
    pk::Ref<pk::SceneObject> turnButtons;  // "TurnButtons" with "TurnLeft" and "TurnRight"
    pk::Ref<pk::SceneObject> gearSlider;   // "ScrollbarGL" / "ScrollbarGR", the dashboard gear control
    pk::Ref<pk::SceneObject> gearButton;   // "GearButton", flips the gear display
};

struct ControlsRig {
    pk::Ref<pk::SceneObject> header;  // "CanvasHeader"
    pk::Ref<CanvasHeader> canvasHeader;
    ControlCanvas left;   // "KestrelCanvas"
    ControlCanvas right;  // "KestrelCanvasRHS"
    pk::Ref<CarControls> carControls;               // on "CarControls"
    pk::Ref<Kestrel_Gear_Custom> gearCustom;        // on "KestrelGearCustom"
};

// Builds from data/screens/Controls.json, under `canvas` of a level scene, the in-level header ("CanvasHeader" with "Coins",
// "LevelCount", "BackButton", the side switches "StL" and "StR", "Time", "StBtn" and the timer
// warning "TimerWarning", its animator authored disabled), both control canvases (active: the
// header picks one at start) and the objects carrying CarControls and Kestrel_Gear_Custom,
// with every field and button wired and the player's stored layout (ControlLayout) applied to both
// canvases. Works inside a scene build or on its own (it opens a
// build of its own, so the creation steps run once the whole rig exists).
//
// "StL" is the button shown with the right-hand layout: it moves the controls to the left
// (SwitchControlsR, which stores "LHS"); "StR" moves them back (SwitchControlsL).
ControlsRig buildControls(pk::SceneObject& canvas);

}  // namespace scenes

/*
 * Builds the driving controls from their screen file and collects the parts by name into a
 * ControlsRig. Both sides go through the same helper and differ only in the canvas and the gear
 * slider's name. The stored layout is applied last, once the parts it moves exist.
 */
#include "scenes/ControlsRig.h"

#include <string>

#include "controls/CanvasHeader.h"
#include "controls/CarControls.h"
#include "controls/ControlLayout.h"
#include "controls/Kestrel_Gear_Custom.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ScreenBuilder.h"
#include "scenes/ScreenFiles.h"

namespace scenes {

namespace {
// Passes a null side on as null, so a canvas absent from the file leaves its parts null too.
pk::SceneObject* at(pk::SceneObject* side, const char* path) { return side ? side->find(path) : nullptr; }

ControlCanvas sideOf(pk::SceneObject* canvas, const char* sliderName) {
    ControlCanvas side;
    side.canvas = canvas;
    side.accelerator = at(canvas, "Accelerator");
    side.brake = at(canvas, "Brake");
    side.handbrake = at(canvas, "Handbrake");
    side.steering = at(canvas, "SteeringWheel");
    side.turnButtons = at(canvas, "TurnButtons");
    side.gearSlider = at(canvas, sliderName);
    side.gearButton = at(canvas, "GearButton");
    return side;
}

template <class T>
T* componentOf(pk::SceneObject* o) {
    return o ? o->get<T>() : nullptr;
}
}  // namespace

ControlsRig buildControls(pk::SceneObject& canvas) {
    // Stays open until the return, so the components' first steps run after the stored layout is
    // in place.
    pk::BuildScope scope;
    const pk::ScreenBuild built = pk::ScreenBuilder::build(screenPath("Controls"), &canvas);
    ControlsRig rig;
    rig.header = built.top("CanvasHeader");
    rig.canvasHeader = componentOf<CanvasHeader>(built.top("CanvasHeader"));
    rig.left = sideOf(built.top("KestrelCanvas"), "ScrollbarGL");
    rig.right = sideOf(built.top("KestrelCanvasRHS"), "ScrollbarGR");
    rig.carControls = componentOf<CarControls>(built.top("CarControls"));
    rig.gearCustom = componentOf<Kestrel_Gear_Custom>(built.top("KestrelGearCustom"));
    // The right-hand canvas goes before the left-hand one here.
    ControlLayout::applyStored(rig.header.get(), rig.right.canvas.get(), rig.left.canvas.get());
    return rig;
}

}  // namespace scenes

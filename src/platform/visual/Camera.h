#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"

namespace pk {

// A camera: the frame is seen from its object's drawn pose (see Transform: blended between
// physics steps), looking along the object's +z with +y up, through a vertical field of view.
// The renderer reads the main camera directly; headless, the values are what would be drawn.
//
// Which camera is main, for every reader (the renderer, the game's camera scripts): of the live
// cameras on objects tagged "MainCamera", the one of the highest depth, the first enabled among
// equals. An extra camera stacked over the main one by depth is drawn instead of it.
class Camera : public Component {
    PK_COMPONENT(Camera)
public:
    static constexpr const char* kMainTag = "MainCamera";
    static constexpr float kMinFieldOfView = 5.0f, kMaxFieldOfView = 150.0f;

    float fieldOfView = 60.0f;  // vertical, degrees; drawn clamped to 5..150 (a NaN draws 60)
    float depth = 0.0f;         // of several main cameras the highest is drawn

    // The main camera now, or nullptr when no camera is live on a "MainCamera" object.
    static Camera* main();

    // Where the frame is seen from and its turn: the object's drawn pose.
    Vec3 eye() const;
    Quat look() const;
    // The field of view as drawn: clamped, never NaN.
    float drawnFieldOfView() const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflector<Camera>& r);
};

}  // namespace pk

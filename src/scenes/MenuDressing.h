#pragma once
#include "platform/engine/Math.h"

namespace pk {
class SceneObject;
}

namespace scenes {

// The front page's 3D backdrop: a root "MenuBackdrop" holding "Ground", "Wall", a parked
// car "ParkedCar" and the camera "MenuCamera" on them, behind the canvas.
pk::SceneObject& buildMenuBackdrop();

// A still camera of a menu scene, tagged "MainCamera", at `eye` looking at `target`: of the
// live ones, the renderer draws through the one of the highest depth.
pk::SceneObject& buildStageCamera(pk::SceneObject& parent, const char* name, const pk::Vec3& eye, const pk::Vec3& target,
                                  float fieldOfView, float depth);

}  // namespace scenes

#pragma once
#include <string>

#include "platform/engine/Math.h"

namespace pk {
class SceneObject;
}

// A number painted flat on the ground, as car parks number their bays: seven-segment digits
// of paint, drawn only (nothing to touch), reading upright for a driver facing +z.
namespace scenes {

// Paints `number` (0 and up) under `parent` as "BayNumber", centred on `at` (the parent's
// frame), `height` metres from the digits' foot to their top, in the look `material`.
pk::SceneObject& paintNumber(pk::SceneObject& parent, int number, const pk::Vec3& at, float height,
                             const std::string& material);

}  // namespace scenes

#pragma once
#include "platform/engine/Math.h"

namespace pk {
class Transform;
}

// A camera straight above a point, looking down with `up` (a direction on the ground) at the
// top of the picture, standing `aside` metres to the right so the point shows left of centre,
// clear of a result screen's panels.
namespace replay {

void lookDownOn(pk::Transform& camera, const pk::Vec3& point, const pk::Vec3& up, float height, float aside);

// Hands the level's camera to a replay (off: the chase rig stops and leaves the camera to
// whoever places it) or back to the rig (on: from the rig's own place again).
void setChaseRig(bool on);

}  // namespace replay

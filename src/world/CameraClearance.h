#pragma once
#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"

// Keeps the car in sight: where the camera would stand at `from`, looking at `aim` on the
// car, it brings the camera in along that line whenever something solid stands on it, and
// lets it ease back out once the line is clear. Two casts decide how far in: a sphere from
// the aim towards `from`, and a level one just above the car's origin towards `from`'s place
// on the ground plan, since a low wall a camera looks over still fills the lower half of the
// picture. Used by the camera's views (CameraView), on the camera object.
class CameraClearance : public pk::Component {
    PK_COMPONENT(CameraClearance)
public:
    // The layer of what hides the car: walls, containers, parked cars, pillars, buildings.
    static constexpr int kBlocksViewLayer = 9;
    static constexpr std::uint32_t kBlocksViewMask = 1u << kBlocksViewLayer;

    float radius = 0.3f;       // of the swept sphere, metres
    float closest = 0.6f;      // the camera never comes nearer the aim than this, metres
    float easeOut = 2.0f;      // per second: the share of the way back out made each second
    float planHeight = 0.3f;   // above the car's origin, of the level cast
    float pulledIn = 0.0f;     // metres the camera stands in from where it would be, now

    // Where the camera stands this frame, `dt` seconds after the last: `from`, or in from it
    // towards `aim` (in at once, out gently). `ground` is the car's origin. Without `onPlan`
    // only the sphere cast counts (a camera looking steeply down sees over a low wall).
    pk::Vec3 clear(const pk::Vec3& aim, const pk::Vec3& ground, const pk::Vec3& from, float dt, bool onPlan = true);
    // How far in from `from` the camera must come to see `aim` with nothing in between.
    float neededPull(const pk::Vec3& aim, const pk::Vec3& ground, const pk::Vec3& from, bool onPlan = true) const;

    static void reflect(pk::Reflector<CameraClearance>& r);
};

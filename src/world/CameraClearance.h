#pragma once
#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"

class VehicleCamera;

// Keeps the car in sight: on the camera, the rig's child, it brings the camera in along the
// line from the car to the rig's point whenever something solid stands on that line, and lets
// it ease back out once the line is clear. The rig itself moves as it always does. Two casts
// decide how far in: a sphere from the point the rig looks at towards the rig, and a
// level one just above the car's origin towards the rig's place on the ground plan, since a
// low wall the rig looks over still fills the lower half of the picture.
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
    float pulledIn = 0.0f;     // metres the camera stands in from the rig's point, now

    void awake() override;
    void lateUpdate() override;

    // How far in (metres from the rig's point) the camera must come this frame to see `aim`
    // from the rig at `rig` with nothing in between; `ground` is the car's origin.
    float neededPull(const pk::Vec3& aim, const pk::Vec3& ground, const pk::Vec3& rig) const;

    static void reflect(pk::Reflector<CameraClearance>& r);

private:
    pk::Ref<VehicleCamera> follow;
};

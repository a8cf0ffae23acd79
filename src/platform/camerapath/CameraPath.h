#pragma once
#include <cstddef>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pk {

// One point the path passes through, in world space, with the roll (degrees about the
// direction of travel) wanted there.
struct PathWaypoint {
    Vec3 position{0.0f};
    float roll = 0.0f;

    friend bool operator==(const PathWaypoint&, const PathWaypoint&) = default;
};

struct PathSample {
    Vec3 position{0.0f};
    float roll = 0.0f;
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit tangent, the way of travel
    Quat rotation = identityRotation(); // forward (+Z) along the path, then the roll about it
};

// A smooth path through its waypoints: a centripetal Catmull-Rom curve (no loops or cusps
// between close points), the roll eased along it the same way. `waypoints` may be
// overwritten in place at any time; the next query sees the new shape.
class CameraPath : public Component {
    PK_COMPONENT(CameraPath)
public:
    std::vector<PathWaypoint> waypoints;
    bool looped = false;  // the last waypoint joins the first

    // t from 0 (first waypoint) to 1 (the end, or back at the first when looped), by
    // distance along the path. Open paths clamp t to 0..1; looped ones wrap it.
    PathSample evaluate(float t) const;
    PathSample evaluateAtDistance(float distance) const;
    float length() const;
    std::size_t segmentCount() const;
    // How far along the path waypoint `index` lies (0 when out of range).
    float waypointDistance(std::size_t index) const;
    // Overwrites one waypoint; false and a log line when `index` is past the end.
    bool setWaypoint(std::size_t index, const PathWaypoint& waypoint);

    static void reflect(Reflector<CameraPath>& r);

private:
    // Built from the waypoints when they differ from the last build.
    struct Table {
        std::vector<PathWaypoint> source;
        bool looped = false;
        bool built = false;
        std::vector<float> segmentStart;           // distance at each segment's start, plus the total
        std::vector<std::vector<float>> sampled;   // per segment, distance at each sample from its start
    };
    const Table& table() const;
    PathSample sampleSegment(std::size_t segment, float u) const;

    mutable Table table_;
};

// Moves its object along a camera path at `speed` metres per second of scaled time, facing
// along the path with its roll. An open path stops the object at its end.
class PathFollower : public Component {
    PK_COMPONENT(PathFollower)
public:
    Ref<CameraPath> path;
    float speed = 5.0f;
    float distance = 0.0f;  // how far along the path the object is
    bool followRotation = true;

    bool finished() const;  // at the end of an open path
    void start() override;
    void update() override;

    static void reflect(Reflector<PathFollower>& r);

private:
    void apply();
    bool reportedMissing_ = false;
};

}  // namespace pk

#pragma once
#include <optional>
#include <string>
#include <vector>

#include "level/StarRule.h"
#include "platform/engine/Math.h"

// A level as its data file describes it. Positions in metres, rotations as Euler angles in
// degrees, sizes as full extents.
namespace scenes {

struct Pose {
    pk::Vec3 position{0.0f};
    pk::Vec3 rotation{0.0f};
};

// Drivable pieces (ground, road, ramp, wedge, marking, kerb) are floor; a hump is what the
// car's underside must not touch; water and pits are death floors.
struct Piece {
    enum class Kind {
        Ground, Road, Ramp, Wall, Container, DeathFloor,
        Wedge, Kerb, Marking, Hump, ParkedCar, Pillar, Bollard, Water, Pit, Curve
    };
    Kind kind = Kind::Ground;
    std::string name;  // defaults to the kind's object name
    std::string look;  // the material drawn with (data/looks/materials.json); empty: the kind's own
    Pose pose;
    pk::Vec3 size{1.0f};
    // A curve: a road deck bending round `pose.position` (its top at that height) at `radius`
    // from it, `size.x` wide and `size.y` thick, from heading `fromDegrees` to `toDegrees`
    // (0 towards +z, 90 towards +x), laid as straight slabs of at most `stepDegrees`.
    float radius = 0.0f;
    float fromDegrees = 0.0f, toDegrees = 0.0f;
    static constexpr float stepDegrees = 10.0f;
};

struct Obstacle {
    enum class Kind { Cone, Barrier };
    Kind kind = Kind::Cone;
    Pose pose;
    bool movable = true;  // a movable one has a rigid body and a hit marker as its first child
};

struct Area {
    Pose pose;
    pk::Vec3 size{4.0f, 2.0f, 6.0f};
};

// The bay painted round the parking area: `length` along the area's forward (its rotation's
// +z), `width` across, open at one end (the side a car drives in from).
struct Bay {
    float length = 5.8f;
    float width = 2.8f;
    bool openAtBack = true;  // "open": "-z" (the usual), else "+z"
};

// The parking area, with its bay and the stars a park there can earn (one, two, three).
struct ParkingArea : Area {
    Bay bay;
    std::vector<StarRule> stars;
};

struct Prop {
    enum class Kind { Barrier, SignBoard, BrakeLights, Tutorial };
    Kind kind = Kind::Barrier;
    Pose pose;
    float delay = 0.0f;         // a boom barrier's time down
    float rayDistance = 20.0f;  // a sign board's ray
    std::string text = kDefaultSignText;  // a sign board's message: a key of the text tables

    static constexpr const char* kDefaultSignText = "sign.default";
};

struct Traffic {
    int poolSize = 0;
    int density = 0;
    std::vector<std::vector<pk::Vec3>> loops;
};

struct WaypointRoute {
    std::vector<pk::Vec3> markers;
    int waypoints = 0;  // authored length of the path (at least the markers)
};

// One point of the autoplay route: drive to `at` at `speed`, forwards or reversing. The car
// stops at the last point, wherever the direction changes, where told to, and to wait for a
// barrier's opening or for traffic to clear.
struct RoutePoint {
    pk::Vec3 at{0.0f};        // y ignored: the car follows the ground
    float speed = 12.0f;      // km/h on the way to this point
    bool reverse = false;
    bool stop = false;
    std::optional<float> heading;  // degrees about y (0 faces +z, 90 faces +x) at this point
    int gate = -1;                 // wait here for barrier prop number `gate` (0-based) to open
    std::optional<pk::Vec3> clearOf;  // wait here until no traffic car is within clearRadius of it
    float clearRadius = 0.0f;
};

struct Route {
    std::vector<RoutePoint> points;
    bool loop = false;  // drive round for ever (the city)
};

struct LevelDescription {
    // The world drawn round the course: fields and hills, a harbour's quay and water, or a
    // city's streets and buildings.
    enum class Setting { Park, Harbour, City };
    std::string name;
    Setting setting = Setting::Park;
    float time = 60.0f;  // seconds on the countdown
    Pose start;
    std::vector<Piece> pieces;
    std::vector<Obstacle> obstacles;
    std::vector<Area> checkpoints;
    ParkingArea parking;
    std::vector<Prop> props;
    std::optional<Traffic> traffic;
    std::optional<WaypointRoute> path;
    Route route;  // the autoplay bot's way through the level
    bool arrows = false;  // arrows painted on the road along the route
};

struct LevelParse {
    std::optional<LevelDescription> level;
    std::string error;  // "<source>: <where>: <what>" when the file is unusable
};

// Reads a level description from JSON text; `source` names the file in the error.
// Never throws: anything malformed is an error naming where it is.
LevelParse parseLevel(const std::string& text, const std::string& source);
// Reads data/levels/<fileName>.
LevelParse loadLevelFile(const std::string& fileName);

const char* pieceObjectName(Piece::Kind kind);
// The tag a piece's object carries: "Floor" for what the car drives on, and so on.
const char* pieceTag(Piece::Kind kind);

}  // namespace scenes

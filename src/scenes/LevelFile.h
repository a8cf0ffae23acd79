#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

// A level as its data file describes it. Positions in metres, rotations as Euler angles in
// degrees, sizes as full extents.
namespace scenes {

struct Pose {
    pk::Vec3 position{0.0f};
    pk::Vec3 rotation{0.0f};
};

struct Piece {
    enum class Kind { Ground, Road, Ramp, Wall, Container, DeathFloor };
    Kind kind = Kind::Ground;
    std::string name;  // defaults to the kind's object name
    Pose pose;
    pk::Vec3 size{1.0f};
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

struct Prop {
    enum class Kind { Barrier, SignBoard, BrakeLights, Tutorial };
    Kind kind = Kind::Barrier;
    Pose pose;
    float delay = 0.0f;         // a boom barrier's time down
    float rayDistance = 20.0f;  // a sign board's ray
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

struct LevelDescription {
    std::string name;
    float time = 60.0f;  // seconds on the countdown
    Pose start;
    std::vector<Piece> pieces;
    std::vector<Obstacle> obstacles;
    std::vector<Area> checkpoints;
    Area parking;
    std::vector<Prop> props;
    std::optional<Traffic> traffic;
    std::optional<WaypointRoute> path;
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

}  // namespace scenes

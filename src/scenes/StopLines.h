#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "scenes/LevelFile.h"

// Solid white lines across the way where a driver is to stop: before a boom barrier's arm,
// before a road with traffic the route waits to cross, and before the gate into the parking
// area. Level files carry no such lines; they are read from what the level has (its barriers
// and the route points that wait at them, the route's waits for traffic and the road crossed
// there, the last checkpoint gate the route passes through), and dropped where one would lie
// in the target bay, on the car's spawn or over no floor.
namespace scenes {

struct StopLine {
    enum class Kind { Barrier, Junction, Entrance };
    Kind kind = Kind::Barrier;
    pk::Vec3 centre{0.0f};  // on the floor
    float heading = 0.0f;   // degrees about y: the way the car comes to the line
    float length = 4.0f;    // across the way
    bool chevron = false;   // an arrowhead painted on the way up to it (before a junction)
};

std::vector<StopLine> stopLines(const LevelDescription& level);

// "StopLines": a "StopLine<n>" per line (and its "Chevron"), flat paint, drawn only.
pk::SceneObject& paintStopLines(const std::vector<StopLine>& lines, pk::SceneObject* parent = nullptr);

}  // namespace scenes

#pragma once
#include "scenes/LevelFile.h"

// A level's countdown from its route: the route's length at a careful player's pace (a little
// over half the route's speeds) plus time for each manoeuvre (every stop and change of
// direction, a wait at a barrier for a full cycle, a wait for traffic) and for settling in the
// parking area, rounded up to 5 seconds.
namespace bot {

float routeSeconds(const scenes::LevelDescription& level);
float levelTimeFor(const scenes::LevelDescription& level);

}  // namespace bot

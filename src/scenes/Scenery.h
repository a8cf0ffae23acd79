#pragma once
#include "scenes/LevelFile.h"

// The world round a course, drawn and never touched: ground to the horizon (fields, a
// harbour's quay and water, or a city's streets), hills or a skyline in the distance, trees,
// lamp posts and a fence placed from the course's footprint, and columns under its deck. None
// of it has a collider, and everything a car falling off the course could meet lies below
// y = -5, where the level's rules have already decided the fall.
namespace scenes {

// The root "Scenery" (static) and its children, placed the same way every time for a level.
// Without `nearThings` only the ground and the far hills (for a stage with other sets nearby).
// `density` scales how many trees, lamp posts and buildings stand round it (0.5: half as
// many, the trees and buildings the first of the same places, the lamps twice as far apart);
// the ground, hills, fence and columns stay.
void buildScenery(const LevelDescription& level, bool nearThings = true, float density = 1.0f);

// Where the scenery's ground lies: under the height at which a car counts as fallen.
inline constexpr float kSceneryGround = -6.0f;

}  // namespace scenes

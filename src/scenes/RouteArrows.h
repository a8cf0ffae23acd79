#pragma once
#include <optional>
#include <vector>

#include "platform/engine/Engine.h"
#include "scenes/LevelFile.h"

// The arrows painted on the road along a level's route, so a new player sees where to drive.
// Where they go comes from the route alone (the way the autoplay bot drives it), never from
// hand-placed marks; how they look is the painter's, kept apart so the markings can be
// restyled without touching where they stand.
namespace scenes {

struct ArrowSpot {
    pk::Vec3 at{0.0f};     // on the floor the car drives on at that point
    float heading = 0.0f;  // degrees about y (0 faces +z, 90 faces +x): the way the car travels
};

struct ArrowSpacing {
    float first = 5.0f;   // metres from the start pose to the first arrow
    float every = 6.0f;   // metres between arrows along the route
    float endGap = 5.0f;  // no arrow this close to the route's end (the bay has its own paint)
};

// Along the route from the start pose through every point (back to the first on a looping
// route), one spot every `spacing.every` metres, heading along the leg it lies on. The
// height is the top of the level's floor there: of the floors at that place, the highest that
// is not far above the last spot's (a deck overhead is not the road under the car).
std::vector<ArrowSpot> routeArrows(const LevelDescription& level, const ArrowSpacing& spacing = {});

// The top of the level's floor pieces at (x, z), choosing as routeArrows does from `near`
// (the height the car was last at); nothing where no floor piece is under the point (a gap,
// or only a deck high overhead).
std::optional<float> floorTopAt(const LevelDescription& level, float x, float z, float near);

// "RouteArrows": one flat arrow decal per spot, drawn only (no collider, no tag), so no
// rule, ray or body of the level meets them.
pk::SceneObject& paintRouteArrows(const std::vector<ArrowSpot>& spots, pk::SceneObject* parent = nullptr);

}  // namespace scenes

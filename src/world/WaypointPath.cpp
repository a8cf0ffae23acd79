/*
 * Copies marker positions into the camera path by index when the component starts. A missing
 * marker skips only its own index, so later markers still match their waypoints, while the first
 * index the path refuses ends the loop.
 */
#include "world/WaypointPath.h"

#include "platform/engine/Log.h"

void WaypointPath::start() {
    if (!path) {
        pk::Log::error("WaypointPath on \"" + object().path() + "\" has no path to lay");
        return;
    }
    for (std::size_t i = 0; i < tWaypoints.size(); ++i) {
        if (!tWaypoints[i]) {
            pk::Log::error("WaypointPath on \"" + object().path() + "\": marker " + std::to_string(i) +
                           " is missing; waypoint " + std::to_string(i) + " keeps its authored place");
            continue;
        }
        // A path authored too short keeps its length; the markers past its end are left out.
        if (!path->setWaypoint(i, pk::PathWaypoint{tWaypoints[i]->transform().position(), 0.0f})) break;
    }
}

void WaypointPath::reflect(pk::Reflector<WaypointPath>& r) {
    r.field("path", &WaypointPath::path).field("tWaypoints", &WaypointPath::tWaypoints);
}

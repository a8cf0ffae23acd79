#pragma once
#include <vector>

#include "platform/camerapath/CameraPath.h"
#include "platform/engine/Engine.h"

// Lays the authored camera path through a row of markers when the level starts: waypoint i
// takes marker i's position with no roll; the path keeps its length and any later waypoints.
class WaypointPath : public pk::Component {
    PK_COMPONENT(WaypointPath)
public:
    pk::Ref<pk::CameraPath> path;
    std::vector<pk::Ref<pk::SceneObject>> tWaypoints;  // the markers, in path order

    void start() override;

    static void reflect(pk::Reflector<WaypointPath>& r);
};

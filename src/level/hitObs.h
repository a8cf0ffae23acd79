#pragma once
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace pk {
class SceneObject;
}

// The obstacles the car has knocked since the last revive, each with the world pose it had
// when first recorded. Entry i of the three lists is the same obstacle: append and clear
// them together.
struct hitObs {
    std::vector<pk::Vec3> position;
    std::vector<pk::Quat> rotation;
    std::vector<pk::Ref<pk::SceneObject>> Obstacle;

    std::size_t size() const { return Obstacle.size(); }
    bool records(const pk::SceneObject& obstacle) const;
    void record(pk::SceneObject& obstacle);  // with its current world pose
    void clear();
};

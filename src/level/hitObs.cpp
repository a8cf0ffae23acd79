/*
 * Finds, adds and empties knocked obstacles, touching all three lists together so that their
 * indexes stay aligned.
 */
#include "level/hitObs.h"

#include "platform/engine/SceneObject.h"

bool hitObs::records(const pk::SceneObject& obstacle) const {
    for (const auto& o : Obstacle)
        if (o.get() == &obstacle) return true;
    return false;
}

// Does not look for duplicates; check records() first to keep the earliest pose.
void hitObs::record(pk::SceneObject& obstacle) {
    Obstacle.emplace_back(obstacle);
    position.push_back(obstacle.transform().position());
    rotation.push_back(obstacle.transform().rotation());
}

void hitObs::clear() {
    Obstacle.clear();
    position.clear();
    rotation.clear();
}

#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"

// Puts the player's selected car into the level at the spawner's pose when the scene is
// created, so the car is there before any object of the level starts.
class SpawnCars : public pk::Component {
    PK_COMPONENT(SpawnCars)
public:
    std::vector<pk::Template> cars;  // one per car number, in the garage's order

    void awake() override;
};

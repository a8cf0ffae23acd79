/*
 * Instantiates the template picked by DataManager's selected car number and gives it the spawner's
 * position and rotation; a failed check logs an error and spawns nothing.
 */
#include "world/SpawnCars.h"

#include "core/DataManager.h"
#include "platform/engine/Log.h"

void SpawnCars::awake() {
    if (!DataManager::Instance) {
        pk::Log::error("SpawnCars on \"" + object().path() + "\": no DataManager, so no selected car to spawn");
        return;
    }
    const int selected = DataManager::Instance->selectedcar;
    // With 3 templates only 0 to 2 pass. The sign is tested before the cast to an unsigned index,
    // and an empty template is refused too.
    if (selected < 0 || selected >= static_cast<int>(cars.size()) || !cars[static_cast<std::size_t>(selected)]) {
        pk::Log::error("SpawnCars on \"" + object().path() + "\" has no car template for car " +
                       std::to_string(selected) + " (" + std::to_string(cars.size()) + " templates)");
        return;
    }
    // The car's own creation step must already see it at the spawner's pose.
    pk::BuildScope scope;
    auto& car = pk::instantiate(cars[static_cast<std::size_t>(selected)]);
    car.transform().setPosition(transform().position());
    car.transform().setRotation(transform().rotation());
}

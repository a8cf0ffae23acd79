#pragma once
// A real level of the game's scene list entered from the menu, with its player car to drive.
#include "GameFixture.h"
#include "level/CarController.h"
#include "platform/vehicle/Vehicle.h"

class LevelPlayFixture : public GameFixture {
protected:
    // From the menu into a level, as a player goes.
    void enterLevel(int buildIndex) {
        launch();
        frames(2);
        engine->loadScene(buildIndex);
        frames(2);
        ASSERT_EQ(engine->activeSceneIndex(), buildIndex);
        ASSERT_TRUE(CarController::Instance);
        ASSERT_TRUE(pk::Vehicle::active());
    }
    pk::Vehicle& car() { return *pk::Vehicle::active(); }
    float carZ() { return CarController::Instance->transform().position().z; }
    // Drives gently forward until the car's centre passes z, then brakes to a stop.
    void driveTo(float z, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames && carZ() < z; ++i) {
            car().throttle = car().speedKmh() < 18.0f ? 0.6f : 0.0f;
            frames(1);
        }
        car().throttle = 0.0f;
        car().brake = 1.0f;
        for (int i = 0; i < 240 && car().speedKmh() > 0.5f; ++i) frames(1);
    }
};

/*
 * Starts a level or the menu, then puts a fresh automation driver with the ads, drive and QA
 * commands on that engine. Tests steer through the driver, while frames run and visibility is read
 * directly on the engine.
 */
#pragma once
// The game as the executable runs it, played through the automation driver's JSON commands.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "LevelPlayFixture.h"
#include "app/AdsDriverOps.h"
#include "app/DriveDriverOps.h"
#include "app/Driver.h"
#include "app/QaDriverOps.h"
#include "platform/engine/Input.h"

class DriverPlayFixture : public LevelPlayFixture {
protected:
    using Json = nlohmann::json;

    // The driver was built on *engine, so it goes before the base teardown. Input state is static,
    // and a key still held would reach the next test.
    void TearDown() override {
        driver.reset();
        pk::Input::releaseAll();
        LevelPlayFixture::TearDown();
    }
    // The driver on the engine launched last.
    void drive() {
        driver = std::make_unique<app::Driver>(*engine);
        app::installAdsOps(*driver);
        app::installDriveOps(*driver);
        app::installQaOps(*driver);
    }
    void play(int buildIndex) {
        enterLevel(buildIndex);
        drive();
    }
    void menu() {
        launch();
        drive();
        frames(2);
    }
    // A refusal fails the test without stopping it.
    Json send(const Json& command) {
        Json answer = Json::parse(driver->handle(command.dump()));
        EXPECT_EQ(answer.value("ok", false), true) << command.dump() << " -> " << answer.dump();
        return answer;
    }
    void hold(const std::string& key, bool held) { send({{"op", "key"}, {"key", key}, {"held", held}}); }
    // Down and up before the next frame, then that frame.
    void tap(const std::string& key) {
        hold(key, true);
        hold(key, false);
        frames(1);
    }
    void press(const std::string& path) { send({{"op", "press"}, {"path", path}}); }
    bool shown(const std::string& path) {
        pk::SceneObject* o = engine->findPath(path);
        return o && o->activeInHierarchy();
    }
    // Rounds to the nearest of 60 frames a second: 0.01 s gives int(0.6 + 0.5) = 1 frame.
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

    std::unique_ptr<app::Driver> driver;
};

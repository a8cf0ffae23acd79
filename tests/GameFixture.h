#pragma once
// A game set up as the executable sets it up, on a fresh store in a temporary folder, with
// a frozen clock, so a test can launch, step frames and relaunch on the same store.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "frontend/UIController.h"
#include "platform/ads/AdNetwork.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/StoredSettings.h"
#include "scenes/BuildList.h"
#include "scenes/LevelAssembly.h"
#include "services/AdsManager.h"
#include "services/AppOpenAdManager.h"

class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("parkline-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class GameFixture : public ::testing::Test {
protected:
    static constexpr int kMainMenu = 44;

    void SetUp() override {
        pk::Log::clear();
        pk::analytics::Service::instance().reset();
        pk::Clock::setFixed(*pk::DateTime::parse("2026-12-23T10:00:00", 3600));
        // Adverts answer at the next frame, as under the automation driver, from a network
        // and an app-open manager that no earlier test has touched.
        pk::ads::AdNetwork::reset();
        pk::ads::AdNetwork::setSynchronous(true);
        AppOpenAdManager::instance.reset();
        openStore();
    }
    void TearDown() override {
        engine.reset();
        pk::StoredSettings::setCurrent(nullptr);
        store.reset();
        pk::analytics::Service::instance().reset();
        pk::ads::AdNetwork::reset();
        AppOpenAdManager::instance.reset();
        pk::Clock::useSystem();
    }

    void openStore() {
        store = std::make_unique<pk::StoredSettings>((folder.path() / "settings.db").string());
        pk::StoredSettings::setCurrent(store.get());
    }
    // A fresh run of the game on the same store: a new engine (the old one and everything
    // it kept are gone), started in `scene` — outside the menu with the long-lived services
    // made first, as the executable's --scene does.
    void launch(int scene = kMainMenu) {
        // The menu holds the game at time scale 0 until a language is picked; most tests
        // play as a player who picked one long ago.
        if (languageChosen && !store->hasKey("Language")) store->setString("Language", "en");
        engine.reset();
        engine = std::make_unique<pk::Engine>();
        scenes::registerBuildList(*engine);
        if (scene != kMainMenu) scenes::makeLongLivedServices();
        engine->loadSceneNow(scene);
    }
    void relaunchWithReopenedStore(int scene = kMainMenu) {
        engine.reset();
        pk::StoredSettings::setCurrent(nullptr);
        store.reset();
        openStore();
        launch(scene);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(1.0 / 60.0);
    }

    bool languageChosen = true;
    TempFolder folder;
    std::unique_ptr<pk::StoredSettings> store;
    std::unique_ptr<pk::Engine> engine;
};

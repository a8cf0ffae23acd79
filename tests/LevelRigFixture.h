#pragma once
// A level played on its own build list: every main and practice level is a small level built
// from the result rig (flow, screens, countdown, loading panel) with a header and the two
// control canvases, so a test can win, lose, time out and leave exactly as in the game.
#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "controls/CanvasHeader.h"
#include "frontend/LoadingScreen.h"
#include "level/GameLose.h"
#include "level/GameWin.h"
#include "level/TimerScript.h"
#include "level/UiManager.h"
#include "level/CarController.h"
#include "platform/ads/AdNetwork.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/ResultScreensRig.h"

class LevelRigFixture : public GameFixture {
protected:
    static constexpr int kLevelsEnd = 31;
    static constexpr int kLastPractice = 43;
    static constexpr double kFrame = 1.0 / 60.0;

    // Seconds on the level's countdown; set before launchLevel.
    float levelSeconds = 120.0f;

    // Whether the advert network fills the ads manager's first requests (interstitial and
    // rewarded); set before launchLevel. Off, no advert is ever loaded.
    bool fillInterstitial = false;
    bool fillRewarded = false;

    void SetUp() override {
        GameFixture::SetUp();
        // Not a first run: the values a test stores before launching stay.
        store->setString("HC", "RHS");
        store->setString("BSC", "SC");
        store->setInt("UnlC", 1);
    }
    void TearDown() override {
        pk::Input::releaseAll();
        GameFixture::TearDown();
    }

    // Puts a player car in the levels; its own rules are switched off once it has started, so
    // only what the result screens read of it (the last checkpoint) takes part.
    bool withCar = false;

    static void buildLevel(float seconds, bool car) {
        if (car) {
            auto& player = pk::create("Car");
            player.tag = "Player";
            player.add<CarController>();
            pk::create("CheckPoint1").tag = "CheckPoint";
        }
        auto& canvas = pk::create("Canvas");
        pk::create("KestrelCanvasRHS", &canvas);
        pk::create("KestrelCanvas", &canvas);
        auto& header = pk::create("Header", &canvas);
        auto& h = header.add<CanvasHeader>();
        h.Coins = pk::create("Coins", &header).add<pk::Text>();
        h.LevelCount = pk::create("LevelCount", &header).add<pk::Text>();
        scenes::ResultScreensInfo info;
        info.turnControls = "Str";
        info.steering = pk::create("Steering", &canvas);
        info.turnButtons = pk::create("TurnButtons", &canvas);
        scenes::buildResultScreens(canvas, info);
        scenes::buildTimer(canvas, seconds);
    }

    void registerLevels(pk::Engine& e) {
        const float seconds = levelSeconds;
        const bool car = withCar;
        auto level = [seconds, car](pk::Scene&) { buildLevel(seconds, car); };
        auto empty = [](pk::Scene&) { pk::create("Ground"); };
        e.addScene("Splash", empty);
        for (int n = 1; n <= 30; ++n) e.addScene("Level" + std::to_string(n), level);
        e.addScene("LevelsEnd", empty);
        for (int p = 1; p <= 12; ++p) e.addScene("Practice" + std::to_string(p), level);
        e.addScene("MainMenu", empty);
        for (int i = 45; i <= 47; ++i) e.addScene("Spare" + std::to_string(i), empty);
        e.addScene("Mycity", empty);
    }

    // A fresh game on the test store, the services made as the menu makes them, then the
    // level at `index` loaded and started.
    void launchLevel(int index, bool practice = false) {
        engine.reset();
        engine = std::make_unique<pk::Engine>();
        registerLevels(*engine);
        engine->loadSceneNow(kMainMenu);
        using pk::ads::AdNetwork;
        using pk::ads::Format;
        AdNetwork::setFillRate(0.0);
        if (fillInterstitial) AdNetwork::setNext(Format::Interstitial, AdNetwork::Outcome::Fill);
        if (fillRewarded) AdNetwork::setNext(Format::Rewarded, AdNetwork::Outcome::Fill);
        scenes::makeLongLivedServices();
        frames(2);  // the services start and their first adverts' reports arrive
        DataManager::Instance->practice = practice;
        engine->loadSceneNow(index);
        frames(1);
        ASSERT_TRUE(UiManager::Instance) << "the level flow has started";
        if (withCar) {
            ASSERT_TRUE(CarController::Instance);
            CarController::Instance->setEnabled(false);
        }
        pk::analytics::Service::instance().reset();
    }

    // The car has passed a checkpoint (what the revive offer needs).
    void passCheckpoint() { CarController::Instance->LastCheckpoint = engine->findPath("CheckPoint1"); }

    void step(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) engine->frame(dt);
    }
    void runSeconds(double s, double dt = kFrame) { step(static_cast<int>(std::lround(s / dt)), dt); }

    UiManager& flow() { return *UiManager::Instance; }
    pk::SceneObject& lose() { return *flow().loseScreen; }
    pk::SceneObject& win() { return *flow().winScreen; }
    bool loseChild(std::size_t i) { return lose().child(i).activeSelf(); }
    pk::Text& text(const std::string& path) {
        pk::SceneObject* o = engine->findPath(path);
        if (!o || !o->get<pk::Text>()) throw std::runtime_error("no text at " + path);
        return *o->get<pk::Text>();
    }
    bool press(const std::string& path) {
        pk::SceneObject* o = engine->findPath(path);
        return o && o->get<pk::Button>() && o->get<pk::Button>()->click();
    }
    pk::AudioSource& effects() { return *AudioManager::Instance->audios.at(1); }
    pk::AudioSource& interfaceSource() { return *AudioManager::Instance->audios.at(2); }
    static bool played(const pk::AudioSource& s, const std::string& clip) {
        for (auto& h : s.history())
            if ((h.action == "play" || h.action == "oneshot") && h.clip == clip) return true;
        return false;
    }
    float kestrel() {
        float db = 0;
        AudioManager::Instance->Kestrel_Audio->getFloat("KestrelVolume", db);
        return db;
    }
    struct Sent {
        std::string name, content;
        std::int64_t level;
    };
    static std::vector<Sent> sent() {
        std::vector<Sent> out;
        for (auto& e : pk::analytics::Service::instance().events()) {
            Sent s{e.name, "", -1};
            if (auto* c = e.parameter("content")) s.content = std::get<std::string>(c->value);
            if (auto* l = e.parameter("level")) s.level = std::get<std::int64_t>(l->value);
            out.push_back(s);
        }
        return out;
    }
};

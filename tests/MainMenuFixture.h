#pragma once
// The real "MainMenu" scene on a build list of empty scenes: the menu can launch anything
// (levels, the city, the fixed race scene) and a test sees which scene came up, without the
// cost of building the levels.
#include <string>

#include "GameFixture.h"
#include "platform/ads/AdNetwork.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Settings.h"
#include "scenes/MainMenuScene.h"

class MainMenuFixture : public GameFixture {
protected:
    // A fresh run of the game straight into the menu. With `languageChosen` the language panel
    // is already answered, as on every launch after the first.
    void launchMenu(bool languageChosen = true) {
        engine.reset();
        if (languageChosen) pk::settings().setString("Language", "en");
        engine = std::make_unique<pk::Engine>();
        for (int i = 0; i < kMainMenu; ++i) engine->addScene("Scene" + std::to_string(i), nullptr);
        engine->addScene("MainMenu", scenes::buildMainMenu);
        for (int i = kMainMenu + 1; i < 48; ++i) engine->addScene("Scene" + std::to_string(i), nullptr);
        engine->addScene("Mycity", nullptr);
        engine->loadSceneNow(kMainMenu);
        frames(1);
    }
    // Back to the menu in the same run (the services stay), as a level's way back does.
    void reloadMenu() {
        engine->loadScene("MainMenu");
        frames(2);
    }
public:
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

    UIController& menu() { return *UIController::Instance; }
    DataManager& data() { return *DataManager::Instance; }
    pk::SceneObject& at(const std::string& path) {
        pk::SceneObject* o = engine->findPath(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    bool active(const std::string& path) { return at(path).activeSelf(); }
    static bool fired(const pk::Animator& anim, const std::string& trigger) {
        for (const auto& h : anim.history())
            if (h == "trigger:" + trigger) return true;
        return false;
    }
};

#pragma once
// The menu panels on a bare engine: a fresh store, the progress store and sound player, the
// garage and the panels under a "Canvas", and a menu controller that is never woken (its
// creation and start steps would make a whole menu), standing in only for its fields and
// operations.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "frontend/CanvasAnim.h"
#include "frontend/UIController.h"
#include "garage/ShopScript.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/StoredSettings.h"
#include "scenes/GarageRig.h"
#include "scenes/MenuPanelsRig.h"
#include "scenes/ServiceTemplates.h"

class MenuPanelsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pk::Log::clear();
        store = std::make_unique<pk::StoredSettings>((folder.path() / "settings.db").string());
        pk::StoredSettings::setCurrent(store.get());
        engine = std::make_unique<pk::Engine>();

        auto& menuObject = pk::create("UIController");
        menuObject.setActive(false);
        menu = &menuObject.add<UIController>();
        UIController::Instance = menu;

        pk::instantiate(scenes::dataManagerTemplate());
        pk::instantiate(scenes::soundManagerTemplate());
        menu->onboarding = false;  // the first run switched the tutorial on; most tests want it off

        auto& canvas = pk::create("Canvas");
        garage = scenes::buildGarage(canvas);
        scenes::MenuPanelsParts parts;
        parts.levelUI = pk::create("LevelUI", &canvas);
        parts.levelUI->setActive(false);
        parts.PLevels = pk::create("PLevels", &canvas);
        parts.PLevels->setActive(false);
        scenes::takeGarage(parts, garage);
        panels = scenes::buildMenuPanels(canvas, parts);
        scenes::wirePanels(*menu, panels);
        frames(1);
    }
    void TearDown() override {
        engine.reset();
        pk::StoredSettings::setCurrent(nullptr);
        store.reset();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(1.0 / 60.0);
    }
    // Long enough for any panel clip and the one that follows it.
    void settle() { frames(90); }

    DataManager& data() { return *DataManager::Instance; }
    CanvasAnim& canvasAnim() { return *panels.canvasScript; }
    pk::Animator& canvas() { return *panels.canvasAnim; }
    int count(const pk::Animator& a, const std::string& entry) {
        int n = 0;
        for (const auto& h : a.history()) n += h == entry;
        return n;
    }
    void setOwned(int cars) {
        pk::settings().setInt("UnlC", cars);
        data().updateVariables();
    }

    TempFolder folder;
    std::unique_ptr<pk::StoredSettings> store;
    std::unique_ptr<pk::Engine> engine;
    UIController* menu = nullptr;
    scenes::Garage garage;
    scenes::MenuPanels panels;
};

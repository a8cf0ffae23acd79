/*
 * Registers a hold with the engine while the component is enabled and lets covers decide, whenever
 * the engine asks, whether the level stands still.
 */
#include "level/LevelCover.h"

#include "level/UiManager.h"
#include "platform/ads/MobileAds.h"
#include "platform/engine/Application.h"

bool LevelCover::covers() {
    const bool undecided = UiManager::Instance && !UiManager::Instance->gameOver;
    return undecided && (pk::ads::MobileAds::fullScreenShowing() || pk::Application::covered());
}

void LevelCover::onEnable() {
    if (!hold_) hold_ = pk::Engine::current().addHold(&LevelCover::covers);
}

void LevelCover::onDisable() {
    if (!hold_) return;
    // With no engine left there is nothing to remove the hold from.
    if (pk::Engine* engine = pk::Engine::currentOrNull()) engine->removeHold(hold_);
    hold_ = 0;
}

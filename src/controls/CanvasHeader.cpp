/*
 * Fills the header when a level starts, sets off a one-time low-time warning and moves the driving
 * controls between two canvases. start() reads the cached values of DataManager, so that object
 * must exist first. A side switch works in the other direction: it writes the stored keys and then
 * has DataManager refresh its cache from them. update() polls the timer until the warning has gone
 * off, and backBtn() notes the level, asks for the main menu and reports the exit.
 */
#include "controls/CanvasHeader.h"

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "level/TimerScript.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Log.h"
#include "platform/engine/Names.h"
#include "platform/engine/Settings.h"

namespace {
// A canvas the scene lacks is logged once at start; the switches then leave it alone.

pk::Ref<pk::SceneObject> findCanvas(const char* name) {
    pk::SceneObject* found = pk::find(name);
    if (!found) pk::Log::error(std::string("CanvasHeader: no active scene object named \"") + name + "\"");
    return found;
}
}  // namespace

void CanvasHeader::start() {
    Instance = this;
    DataManager& data = *DataManager::Instance;
    Coins->setText(std::to_string(data.coinsCount));

    // Both lookups need the canvases still active, so they come before the hiding; the branch
    // below then shows just one of them.
    RHSC = findCanvas("KestrelCanvasRHS");
    LHSC = findCanvas("KestrelCanvas");
    pk::setActive(RHSC, false);
    pk::setActive(LHSC, false);

    // Any text without "LHS", an empty one included, ends in the right-hand layout.
    if (pk::contains(data.handelingControls, "LHS")) {
        pk::setActive(LHSC, true);
        pk::setActive(StL, false);
        pk::setActive(StR, true);
    } else {
        pk::setActive(RHSC, true);
        pk::setActive(StL, true);
        pk::setActive(StR, false);
    }

    // A practice level shows its place among the practice levels: with Maximumlevels at 30, build
    // index 35 shows 35 - 30 - 1 = 4.
    int level = pk::Engine::current().activeSceneIndex();
    if (data.practice) level = data.practiceLevelNumber(level);
    LevelCount->setText(std::to_string(level));

    enableAnim = true;
}

void CanvasHeader::update() {
    if (!enableAnim) return;
    if (!TimerScript::Instance) return;
    if (TimerScript::Instance->timeRemaining > 10.0f) return;
    // Cleared before the animation is checked, so a missing one is logged once and not on every
    // frame.
    enableAnim = false;
    if (TimerAnim)
        TimerAnim->setEnabled(true);
    else
        pk::Log::error("CanvasHeader: the timer's warning animation is not set");
}

void CanvasHeader::backBtn() {
    const int level = pk::Engine::current().activeSceneIndex();
    // This keeps the raw build index, in a practice level too, unlike the number start() displays.
    DataManager::Instance->levelnumber = level;
    // The sound is a nicety; a missing sound player must not keep the player in the level.
    if (AudioManager::Instance)
        AudioManager::Instance->PlayUIAudio(AudioManager::Instance->backButtonSound);
    else
        pk::Log::info("CanvasHeader: no sound player for the back button's sound");
    pk::Engine::current().loadScene("MainMenu");
    // The load takes effect next frame, so this still reports the level being left.
    DataManager::Instance->SendAnalyticsReport("BackButton", pk::Engine::current().activeSceneIndex(),
                                               pk::analytics::kEventLevelEnd);
}

void CanvasHeader::SwitchControlsL() {
    DataManager& data = *DataManager::Instance;
    auto& store = pk::settings();
    // "HanTog" joins the control type and the side in one number: "SC" gives 0 on the right and 1
    // on the left, "BC" gives 2 and 3. With neither text in BSControls the old number stays.
    store.setString("HC", "RHS");
    if (pk::contains(data.BSControls, "BC"))
        store.setInt("HanTog", 2);
    else if (pk::contains(data.BSControls, "SC"))
        store.setInt("HanTog", 0);
    pk::setActive(LHSC, false);
    pk::setActive(RHSC, true);
    pk::setActive(StL, true);
    pk::setActive(StR, false);
    // Without this re-read the cached handelingControls would still name the old side.
    data.updateVariables();
}

void CanvasHeader::SwitchControlsR() {
    DataManager& data = *DataManager::Instance;
    auto& store = pk::settings();
    store.setString("HC", "LHS");
    if (pk::contains(data.BSControls, "BC"))
        store.setInt("HanTog", 3);
    else if (pk::contains(data.BSControls, "SC"))
        store.setInt("HanTog", 1);
    pk::setActive(RHSC, false);
    pk::setActive(LHSC, true);
    pk::setActive(StL, false);
    pk::setActive(StR, true);
    data.updateVariables();
}

void CanvasHeader::reflect(pk::Reflector<CanvasHeader>& r) {
    r.field("LevelCount", &CanvasHeader::LevelCount)
        .field("Coins", &CanvasHeader::Coins)
        .field("RHSC", &CanvasHeader::RHSC)
        .field("LHSC", &CanvasHeader::LHSC)
        .field("TimerAnim", &CanvasHeader::TimerAnim)
        .field("enableAnim", &CanvasHeader::enableAnim)
        .field("StL", &CanvasHeader::StL)
        .field("StR", &CanvasHeader::StR)
        .field("time", &CanvasHeader::time)
        .field("StBtn", &CanvasHeader::StBtn)
        .field("RHS", &CanvasHeader::RHS)
        .field("LHS", &CanvasHeader::LHS)
        .method("backBtn", &CanvasHeader::backBtn)
        .method("SwitchControlsL", &CanvasHeader::SwitchControlsL)
        .method("SwitchControlsR", &CanvasHeader::SwitchControlsR);
}

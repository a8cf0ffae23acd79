/*
 * Carries a level from its start to its result and on to the next scene. The first GameOver call
 * sets gameOver, which TimerScript and LevelCover also read, then either stores the win or notes
 * the loss and starts waitToShowUI for the matching screen. Replay, BackToMenu and NextLevel leave
 * the level, and NextLevel keeps its target in levelToLoad for the two routines that load it after
 * a delay. The other managers are reached through their Instance and checked first, since a scene
 * may run without them.
 */
#include "level/UiManager.h"

#include <algorithm>

#include "controls/CanvasHeader.h"
#include "core/AudioManager.h"
#include "core/Coins.h"
#include "core/DataManager.h"
#include "frontend/LoadingScreen.h"
#include "level/CarController.h"
#include "level/GameLose.h"
#include "platform/ads/MobileAds.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Names.h"
#include "platform/engine/Settings.h"
#include "replay/RunRecorder.h"
#include "services/AdsManager.h"

namespace {
int currentIndex() { return pk::Engine::current().activeSceneIndex(); }

using pk::setActive;

void report(const std::string& text, int number, const char* event) {
    if (DataManager::Instance)
        DataManager::Instance->SendAnalyticsReport(text, number, event);
    else
        pk::Log::error("No progress store to report \"" + text + "\" through");
}

// The interstitial rule of the replay and back-to-menu paths: only after five lost levels.
void interstitialAfterLosses() {
    if (!AdsManager::Instance) return;
    // GameOver takes one off this count for each loss it handles. The count goes back to 5 whether
    // or not an advert came up.
    if (AdsManager::Instance->adDisplayCount <= 0) {
        AdsManager::Instance->ShowInterstitial();
        AdsManager::Instance->adDisplayCount = 5;
    }
}
}  // namespace

// Asked only when the lose screen has just opened, so an advert that finishes loading during the
// delay before it still counts.
bool UiManager::reviveOffered() {
    const bool rewarded = AdsManager::Instance && AdsManager::Instance->IsRewardedLoaded();
    const bool checkpoint = CarController::Instance && CarController::Instance->LastCheckpoint;
    return rewarded && checkpoint;
}

void UiManager::showLoseScreenPart(const pk::Ref<pk::SceneObject>& screen, std::size_t index, bool active) {
    if (!screen) return;
    // The parts are addressed by their position under the screen, so reordering its children would
    // show the wrong one without any error. Only an index past the end is caught here.
    if (index >= screen->childCount()) {
        pk::Log::error("The lose screen \"" + screen->path() + "\" has no child " + std::to_string(index));
        return;
    }
    screen->child(index).setActive(active);
}

void UiManager::start() {
    if (AudioManager::Instance) AudioManager::Instance->soundchange();
    coinsEarned = 0;
    // One of the two control sets is switched on and the other off. A value without "Str" in it
    // gives the turn buttons.
    const bool steering = pk::contains(turnControls, "Str");
    setActive(Steering, steering);
    setActive(TurnButtons, !steering);
    gameOver = false;
    Instance = this;
}

void UiManager::update() {
    // A full-screen advert over the level has the key (the back key closes it); a press it
    // took stays its own until let go.
    if (!pk::Input::key("escape") || pk::ads::MobileAds::fullScreenShowing()) return;
    if (DataManager::Instance) pk::destroy(DataManager::Instance->object());
    if (AudioManager::Instance) AudioManager::Instance->PlayUIAudio(AudioManager::Instance->backButtonSound);
    pk::Engine::current().loadScene("MainMenu");
}

void UiManager::GameOver(bool win) {
    // Hiding the controls and silencing the mixer come before the gameOver check, so they also
    // happen when the level was already decided, for example by the timer.
    if (CanvasHeader::Instance) {
        setActive(CanvasHeader::Instance->RHSC, false);
        setActive(CanvasHeader::Instance->LHSC, false);
    }
    if (AudioManager::Instance && AudioManager::Instance->Kestrel_Audio)
        AudioManager::Instance->Kestrel_Audio->setFloat("KestrelVolume", AudioManager::kSilentDecibels);
    // Without this, a second call could pay the coins again or note another loss for the same run.
    if (gameOver) return;
    gameOver = true;

    if (!win) {
        if (RunRecorder::Instance) RunRecorder::Instance->lost();
        if (AudioManager::Instance) AudioManager::Instance->PlayAudio(AudioManager::Instance->gameOver);
        startRoutine("waitToShowUI", waitToShowUI(loseScreen));
        if (AdsManager::Instance) AdsManager::Instance->adDisplayCount -= 1;
        return;
    }

    auto& store = pk::settings();
    // The unlock and the coins are one commit: a kill keeps both or neither.
    store.batch([&] { storeWin(store); });
    if (RunRecorder::Instance) RunRecorder::Instance->won();
    if (AudioManager::Instance) AudioManager::Instance->PlayAudio(AudioManager::Instance->Win);
    if (DataManager::Instance) DataManager::Instance->updateVariables();
    // Comes last because the win screen opens without a delay, and by now the result is stored and
    // the progress store refreshed.
    startRoutine("waitToShowUI", waitToShowUI(winScreen));
}

// Runs inside GameOver's batch. In practice mode coinsEarned keeps the 0 that start gave it, so
// only the main mode adds to the balance.
void UiManager::storeWin(pk::StoredSettings& store) {
    const int index = currentIndex();
    if (!DataManager::Instance) {
        pk::Log::error("Level won without a progress store: the result is not stored");
    } else if (DataManager::Instance->practice) {
        const DataManager& data = *DataManager::Instance;
        const int practiceCount = data.practiceLevelCount();
        const int pl = store.getInt("PL");
        // The index less Maximumlevels is the number of the practice level. With 30 main levels,
        // index 33 is practice level 3: a stored 2 rises to 3, and a stored 3 stays. Each win
        // moves the value up by one at most, and never past the practice count.
        if (pl < practiceCount && pl < index - data.Maximumlevels) store.setInt("PL", pl + 1);
    } else {
        // Paid for each win in the main mode, also when the level had been beaten before.
        coinsEarned = 10;
        // The unlocked level only ever rises. With 7 stored, winning level 7 stores 8, while
        // winning level 4 again changes nothing.
        const int hl = store.getInt("HL");
        const int maximum = DataManager::Instance->Maximumlevels;
        // Winning the last level (reached past locked ones through NextLevel) unlocks no level
        // beyond it.
        if (hl < maximum && hl < index + 1) store.setInt("HL", std::min(index + 1, maximum));
    }
    store.setInt("Coins", coinsPlus(store.getInt("Coins"), coinsEarned));
}

void UiManager::Replay() {
    interstitialAfterLosses();
    const int index = currentIndex();
    report("Replay", index, pk::analytics::kEventLevelStart);
    pk::Engine::current().loadScene(index);
}

// Restarts the level just as Replay does. The way out to the menu is BackToMenu.
void UiManager::BackBtn() { Replay(); }

void UiManager::BackToMenu() {
    interstitialAfterLosses();
    // Destroying is deferred to the end of the frame, so the report below still has its store.
    if (DataManager::Instance) pk::destroy(DataManager::Instance->object());
    if (AdsManager::Instance) pk::destroy(AdsManager::Instance->object());
    report("BackToManu", currentIndex(), pk::analytics::kEventLevelEnd);
    pk::Engine::current().loadScene("MainMenu");
}

void UiManager::NextLevel() {
    // Asked for on each call, without the loss count that Replay and BackToMenu go by.
    if (AdsManager::Instance) AdsManager::Instance->ShowInterstitial();
    if (!DataManager::Instance) {
        pk::Log::error("Next level asked for without a progress store: staying in this level");
        return;
    }
    DataManager& data = *DataManager::Instance;
    const int index = currentIndex();
    // Copied because the branch below may clear data.practice, while the report at the end must
    // name the mode the player was in when asking.
    const bool practice = data.practice;
    if (practice) {
        if (index < data.TotalpracticeLevels) {
            levelToLoad = index + 1;
        } else {
            // After the last practice level the player carries on in main mode.
            levelToLoad = data.hieghestUnlockedLevel;
            pk::settings().setInt("SC", data.unlockedcars - 1);
            // Cleared before updateVariables, so the refresh already runs in main mode.
            data.practice = false;
            data.updateVariables();
        }
    } else {
        levelToLoad = index + 1;
    }

    LoadingScreen* loading = LevelLoading ? LevelLoading->get<LoadingScreen>() : nullptr;
    if (loading)
        loading->assignTargets(levelToLoad);
    else
        pk::Log::error("The level flow has no loading panel to show the next target on");
    // The target must be set by now and stay unchanged, as LoadAsyncOperation reads levelToLoad
    // only after the delay.
    startRoutine("wait", wait());
    if (practice)
        report("NextLevelButton(P)", data.practiceLevelNumber(index), pk::analytics::kEventLevelUp);
    else
        report("NextLevelButton", index, pk::analytics::kEventLevelUp);
}

pk::Routine UiManager::wait() {
    co_await pk::seconds(kLoadDelay);
    // The load is a routine of its own, so this one ends here and does not wait for it.
    startRoutine("LoadAsyncOperation", LoadAsyncOperation());
}

pk::Routine UiManager::LoadAsyncOperation() {
    std::shared_ptr<pk::AsyncLoad> load = pk::Engine::current().loadSceneAsync(levelToLoad);
    if (!load) co_return;  // not in the build list; the engine has logged it
    while (load->progress < 1.0f) co_await pk::endOfFrame();
}

// Opens a result screen. The win screen appears at once, while the lose screen waits, may hold the
// revive offer for a while, and ends on the result options in either case.
pk::Routine UiManager::waitToShowUI(pk::Ref<pk::SceneObject> g) {
    if (!g) {
        pk::Log::error("The level flow has no result screen to show");
        co_return;
    }
    // The screen is told apart by its object name, so a win screen renamed without "Win" would go
    // through the delay and the revive steps below.
    if (pk::contains(g->name, "Win")) {
        g->setActive(true);
        co_return;
    }
    co_await pk::seconds(kLoseScreenDelay);
    // The screen can be destroyed while the routine sleeps, so the reference is tested again after
    // each wait.
    if (!g) co_return;
    g->setActive(true);
    if (reviveOffered()) {
        showLoseScreenPart(g, kTimeUpNotice, false);
        showLoseScreenPart(g, kResultOptions, false);
        showLoseScreenPart(g, kReviveOffer, true);
        GameLose* lose = g->get<GameLose>();
        if (lose) lose->starttime();
        // The offer's length is set by this wait, and once it ends the result options take the
        // offer's place.
        co_await pk::seconds(kReviveOfferSeconds);
        if (!g) co_return;
        showLoseScreenPart(g, kTimeUpNotice, false);
        showLoseScreenPart(g, kReviveOffer, false);
        showLoseScreenPart(g, kResultOptions, true);
        // Fetched again because the plain pointer from before the wait may no longer be valid.
        if ((lose = g->get<GameLose>())) lose->coinAnim();
    } else {
        showLoseScreenPart(g, kTimeUpNotice, false);
        showLoseScreenPart(g, kReviveOffer, false);
        showLoseScreenPart(g, kResultOptions, true);
    }
}

void UiManager::reflect(pk::Reflector<UiManager>& r) {
    r.field("winScreen", &UiManager::winScreen)
        .field("loseScreen", &UiManager::loseScreen)
        .field("turnControls", &UiManager::turnControls)
        .field("Steering", &UiManager::Steering)
        .field("TurnButtons", &UiManager::TurnButtons)
        .field("gameOver", &UiManager::gameOver)
        .field("coinsEarned", &UiManager::coinsEarned)
        .field("LevelLoading", &UiManager::LevelLoading)
        .method("GameOver", &UiManager::GameOver)
        .method("Replay", &UiManager::Replay)
        .method("BackBtn", &UiManager::BackBtn)
        .method("BackToMenu", &UiManager::BackToMenu)
        .method("NextLevel", &UiManager::NextLevel)
        .method("pendingLevel", &UiManager::pendingLevel);
}

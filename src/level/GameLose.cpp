/*
 * Runs the lose screen: a picture countdown for the revive offer, the result options after it, and
 * the coin count-up. starttime begins the countdown, which ends in showOptions unless Watchad or
 * Skip stops it. The count-up starts in onEnable when no revive is offered, otherwise through a
 * later call to coinAnim, and fixedUpdate then advances it. The menu buttons play a click and hand
 * over to UiManager.
 */
#include "level/GameLose.h"

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "level/GameWin.h"
#include "level/UiManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Log.h"
#include "services/AdsManager.h"

namespace {
void clickSound() {
    if (AudioManager::Instance) AudioManager::Instance->ButtonClick();
}
}  // namespace

void GameLose::onEnable() {
    // With an offer to come, the level flow starts the count-up when the offer ends.
    if (!UiManager::reviveOffered()) coinAnim();
}

void GameLose::start() {
    coins1 = 0;
    coins2 = 0;
    if (LevelNUm) LevelNUm->setText(GameWin::levelLabel());
}

// Can be called again at any time: both counters restart from zero, and fixedUpdate does nothing
// until anim is set here.
void GameLose::coinAnim() {
    anim = true;
    coins1 = 0;
    coins2 = 0;
    // The level flow's offer step also runs after a revive has hidden the screen: no sound then.
    if (audioSource && audioSource->object().activeInHierarchy() && AudioManager::Instance &&
        AudioManager::Instance->isSoundOn())
        audioSource->play();
}

void GameLose::fixedUpdate() {
    if (!anim) return;
    // The step needs the balance from one and the earned coins from the other, so the count waits
    // while either is missing.
    if (!DataManager::Instance || !UiManager::Instance) return;
    GameWin::countUpStep(coins1, coins2, DataManager::Instance->coinsCount, UiManager::Instance->coinsEarned,
                         audioSource.get(), totalCoins.get(), earnedCoins.get());
}

void GameLose::starttime() {
    i = 0;
    startRoutine("wait", wait());
    pk::Log::info("Start");
}

// Each run waits a second, shows one picture and starts the next run. cd[0] to cd[3] appear 1 to 4
// seconds after starttime, and the options open at 5. Every run uses the name "wait", so
// stopRoutine ends the countdown at whichever step it has reached.
pk::Routine GameLose::wait() {
    co_await pk::seconds(1.0);
    if (i <= 3) {
        // A missing picture is skipped but still takes its second, so the countdown's length does
        // not depend on cd.
        if (img && static_cast<std::size_t>(i) < cd.size()) img->setSprite(cd[static_cast<std::size_t>(i)]);
        ++i;
        startRoutine("wait", wait());
    } else {
        showOptions();
    }
}

void GameLose::showOptions() {
    // The children are addressed by UiManager's fixed positions, so a screen with too few is left
    // unchanged.
    if (object().childCount() < 4) {
        pk::Log::error("The lose screen \"" + object().path() + "\" needs 4 children, it has " +
                       std::to_string(object().childCount()));
        return;
    }
    object().child(UiManager::kTimeUpNotice).setActive(false);
    object().child(UiManager::kReviveOffer).setActive(false);
    object().child(UiManager::kResultOptions).setActive(true);
}

void GameLose::Watchad() {
    if (AdsManager::Instance) AdsManager::Instance->ShowRewardAd();
    if (object().childCount() > UiManager::kReviveOffer) object().child(UiManager::kReviveOffer).setActive(false);
    if (img && cd.size() > 4) img->setSprite(cd[4]);
    // Without this the countdown would go on behind the advert and open the result options.
    stopRoutine("wait");
    if (DataManager::Instance)
        DataManager::Instance->SendAnalyticsReport("ReviveButton", pk::Engine::current().activeSceneIndex(),
                                                   pk::analytics::kEventAdImpression);
}

// Starts the count-up itself, because onEnable holds it back while a revive is on offer.
void GameLose::Skip() {
    showOptions();
    stopRoutine("wait");
    coinAnim();
}

void GameLose::MainMenu() {
    clickSound();
    if (UiManager::Instance) UiManager::Instance->BackToMenu();
}

void GameLose::NextLevel() {
    clickSound();
    if (UiManager::Instance) UiManager::Instance->NextLevel();
}

void GameLose::Replay() {
    clickSound();
    if (UiManager::Instance) UiManager::Instance->Replay();
}

void GameLose::startCount() {
    // The size test comes first because child() is then asked for that position. Nothing is
    // triggered until the result options are showing.
    if (object().childCount() <= UiManager::kResultOptions || !object().child(UiManager::kResultOptions).activeSelf())
        return;
    if (auto* animator = object().get<pk::Animator>())
        animator->setTrigger("StartCount");
    else
        pk::Log::error("The lose screen \"" + object().path() + "\" has no animator for \"StartCount\"");
}

void GameLose::reflect(pk::Reflector<GameLose>& r) {
    r.field("audioSource", &GameLose::audioSource)
        .field("earnedCoins", &GameLose::earnedCoins)
        .field("totalCoins", &GameLose::totalCoins)
        .field("LevelNUm", &GameLose::LevelNUm)
        .field("cd", &GameLose::cd)
        .field("img", &GameLose::img)
        .method("coinAnim", &GameLose::coinAnim)
        .method("starttime", &GameLose::starttime)
        .method("Watchad", &GameLose::Watchad)
        .method("Skip", &GameLose::Skip)
        .method("MainMenu", &GameLose::MainMenu)
        .method("NextLevel", &GameLose::NextLevel)
        .method("Replay", &GameLose::Replay)
        .method("startCount", &GameLose::startCount)
        .method("counting", &GameLose::counting)
        .method("shownBalance", &GameLose::shownBalance)
        .method("shownEarned", &GameLose::shownEarned)
        .method("countdownStep", &GameLose::countdownStep);
}

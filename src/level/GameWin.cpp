/*
 * Runs the result screen of a won level. Enabling it starts the count-up and its sound, and the
 * fixed steps then move two shown numbers towards DataManager's coin balance and UiManager's
 * earned coins. Both targets are read afresh every step, so a balance that grows later is counted
 * on from where the number stood. The buttons that leave the level hand over to UiManager, which
 * does the scene change; NextLevel first gives it a loading panel.
 */
#include "level/GameWin.h"

#include "core/AudioManager.h"
#include "core/Coins.h"
#include "core/DataManager.h"
#include "level/UiManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Log.h"
#include "services/AdsManager.h"

namespace {
// No ads manager counts as no advert ready, which keeps the reward button hidden.
bool rewardedReady() { return AdsManager::Instance && AdsManager::Instance->IsRewardedLoaded(); }
bool practiceMode() { return DataManager::Instance && DataManager::Instance->practice; }
void clickSound() {
    if (AudioManager::Instance) AudioManager::Instance->ButtonClick();
}
}  // namespace

std::string GameWin::levelLabel() {
    int index = pk::Engine::current().activeSceneIndex();
    int n = index;
    // A practice scene's build index is not its shown number, so the progress store converts it.
    if (DataManager::Instance && DataManager::Instance->practice) n = DataManager::Instance->practiceLevelNumber(index);
    return (n < 10 ? "LEVEL  0" : "LEVEL  ") + std::to_string(n);
}

// Takes the final balance, not the number reached so far, so the step stays the same through one
// count. The limits are exclusive: 499 climbs by 5 in 100 steps, 500 by 10 in 50.
int GameWin::countStep(int balance) {
    if (balance < 100) return 1;
    if (balance < 500) return 5;
    if (balance < 1000) return 10;
    return 20;
}

// Both numbers advance in the same call, independently. With balance 250 and earned 10, the
// balance climbs by 5 and arrives on call 50, the earned value climbs by 1 and arrives on call 10,
// and call 51 settles.
void GameWin::countUpStep(int& coins1, int& coins2, int balance, int earned, pk::AudioSource* sound,
                          pk::Text* totalCoins, pk::Text* earnedCoins) {
    // Writes the targets rather than the counters, which removes an overshoot: 1010 climbs by 20
    // to 1020, and the next call shows 1010.
    auto settle = [&] {
        if (sound) sound->stop();
        if (totalCoins) totalCoins->setText(std::to_string(balance));
        if (earnedCoins) earnedCoins->setText(std::to_string(earned));
    };
    if (coins1 < balance) {
        // The last step may overshoot (settled on the next step), but never wraps past int.
        coins1 = coinsPlus(coins1, countStep(balance));
        if (totalCoins) totalCoins->setText(std::to_string(coins1));
    } else if (balance > earned) {
        settle();
    }
    if (coins2 < earned) {
        coins2 += 1;
        if (earnedCoins) earnedCoins->setText(std::to_string(coins2));
        // When the earned value is the larger target, this return holds back the settling below
        // until that number has arrived.
        return;
    }
    if (balance < earned) settle();
}

void GameWin::onEnable() {
    coinAnim();
    // Hiding is not final: fixedUpdate shows the button again if an advert becomes ready outside
    // practice mode.
    if (RewardBtn && (practiceMode() || !rewardedReady())) RewardBtn->setActive(false);
}

void GameWin::start() {
    coins1 = 0;
    coins2 = 0;
    if (LevelNUm) LevelNUm->setText(levelLabel());
    YellowCarUnlockedMethod();
}

void GameWin::coinAnim() {
    anim = true;
    if (audioSource && AudioManager::Instance && AudioManager::Instance->isSoundOn()) audioSource->play();
}

void GameWin::fixedUpdate() {
    if (!anim) return;
    if (!DataManager::Instance || !UiManager::Instance) return;
    // An advert may finish loading after the screen has opened, so readiness is polled. The
    // coinsReward test keeps a button that was already used from coming back.
    if (RewardBtn && AdsManager::Instance && !AdsManager::Instance->coinsReward && !practiceMode() && rewardedReady())
        RewardBtn->setActive(true);
    countUpStep(coins1, coins2, DataManager::Instance->coinsCount, UiManager::Instance->coinsEarned, audioSource.get(),
                totalCoins.get(), earnedCoins.get());
}

// Picks the offer by the number of owned cars once the balance reaches that number's price limit:
// with 2 cars, 499 coins give nothing and 500 pick entry 1. Four or more owned cars get no offer.
void GameWin::YellowCarUnlockedMethod() {
    if (!DataManager::Instance) return;
    const int u = DataManager::Instance->unlockedcars;
    const int b = DataManager::Instance->coinsCount;
    if (!((u == 1 && b >= 250) || (u == 2 && b >= 500) || (u == 3 && b >= 1000))) return;
    const auto k = static_cast<std::size_t>(u - 1);
    if (k >= CarToUnlocked.size() || !CarToUnlocked[k]) {
        pk::Log::error("The win screen has no new-car offer for " + std::to_string(u) + " owned cars");
        return;
    }
    if (object().childCount() < 2) {
        pk::Log::error("The win screen \"" + object().path() + "\" has no child 1 to hold the new-car offer");
        return;
    }
    pk::instantiate(CarToUnlocked[k], &object().child(1));
}

void GameWin::NextLevel() {
    clickSound();
    if (audioSource) audioSource->stop();
    if (!UiManager::Instance) return;
    if (pk::SceneObject* canvas = pk::find("Canvas"); canvas && LevelLoading) {
        // UiManager::NextLevel looks for its LoadingScreen through this reference, so the new
        // panel must be in place before that call.
        UiManager::Instance->LevelLoading = pk::instantiate(LevelLoading, canvas);
    } else {
        // The scene-set panel stays in place; the level still goes on.
        pk::Log::error("The win screen cannot make its loading panel: " +
                       std::string(canvas ? "no loading-panel template" : "no object named \"Canvas\""));
    }
    UiManager::Instance->NextLevel();
}

void GameWin::MainMenu() {
    clickSound();
    if (UiManager::Instance) UiManager::Instance->BackToMenu();
}

void GameWin::Replay() {
    clickSound();
    if (UiManager::Instance) UiManager::Instance->Replay();
}

// Pulls the animator trigger and nothing else; the numbers start moving through coinAnim.
void GameWin::startCount() {
    if (auto* animator = object().get<pk::Animator>())
        animator->setTrigger("StartCount");
    else
        pk::Log::error("The win screen \"" + object().path() + "\" has no animator for \"StartCount\"");
}

void GameWin::CoinsReward() {
    // Set before the button is hidden, because fixedUpdate would otherwise show it again while an
    // advert is still ready.
    if (AdsManager::Instance) AdsManager::Instance->coinsReward = true;
    if (RewardBtn) RewardBtn->setActive(false);
    if (AdsManager::Instance) AdsManager::Instance->ShowRewardAd();
    if (DataManager::Instance)
        DataManager::Instance->SendAnalyticsReport("CoinDoubledButton", pk::Engine::current().activeSceneIndex(),
                                                   pk::analytics::kEventAdImpression);
}

void GameWin::reflect(pk::Reflector<GameWin>& r) {
    r.field("audioSource", &GameWin::audioSource)
        .field("LevelLoading", &GameWin::LevelLoading)
        .field("CarToUnlocked", &GameWin::CarToUnlocked)
        .field("earnedCoins", &GameWin::earnedCoins)
        .field("totalCoins", &GameWin::totalCoins)
        .field("LevelNUm", &GameWin::LevelNUm)
        .field("RewardBtn", &GameWin::RewardBtn)
        .method("coinAnim", &GameWin::coinAnim)
        .method("YellowCarUnlockedMethod", &GameWin::YellowCarUnlockedMethod)
        .method("NextLevel", &GameWin::NextLevel)
        .method("MainMenu", &GameWin::MainMenu)
        .method("Replay", &GameWin::Replay)
        .method("startCount", &GameWin::startCount)
        .method("CoinsReward", &GameWin::CoinsReward)
        .method("counting", &GameWin::counting)
        .method("shownBalance", &GameWin::shownBalance)
        .method("shownEarned", &GameWin::shownEarned);
}

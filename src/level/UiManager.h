#pragma once
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StoredSettings.h"

// The per-level controller: the single entry for ending a level (GameOver), the result it
// stores, the screen it opens, and the three ways out (replay, next level, main menu).
class UiManager : public pk::Component {
    PK_COMPONENT(UiManager)
public:
    static inline pk::Ref<UiManager> Instance;

    pk::Ref<pk::SceneObject> winScreen;   // name contains "Win"
    pk::Ref<pk::SceneObject> loseScreen;  // children: 1 time-up notice, 2 result options, 3 revive offer
    std::string turnControls;             // contains "Str": the steering wheel, else the turn buttons
    pk::Ref<pk::SceneObject> Steering;
    pk::Ref<pk::SceneObject> TurnButtons;
    bool gameOver = false;
    int coinsEarned = 0;
    pk::Ref<pk::SceneObject> LevelLoading;  // carries a LoadingScreen

    void start() override;
    void update() override;

    void GameOver(bool win);
    void Replay();
    void BackBtn();
    void BackToMenu();
    void NextLevel();

    // The build index the pending asynchronous load opens (for the driver and tests).
    int pendingLevel() const { return levelToLoad; }

    // Lose-screen child indices.
    static constexpr std::size_t kTimeUpNotice = 1, kResultOptions = 2, kReviveOffer = 3;
    // Shows or hides child `index` of the lose screen; a screen built without it is logged
    // rather than failing the caller half-way.
    static void showLoseScreenPart(const pk::Ref<pk::SceneObject>& screen, std::size_t index, bool active);
    // A lost level offers the revive: a rewarded advert is ready and a checkpoint was reached.
    static bool reviveOffered();
    static constexpr double kLoseScreenDelay = 1.5;
    static constexpr double kReviveOfferSeconds = 5.0;
    static constexpr double kLoadDelay = 2.0;

    static void reflect(pk::Reflector<UiManager>& r);

private:
    int levelToLoad = 0;

    void storeWin(pk::StoredSettings& store);

    pk::Routine wait();
    pk::Routine LoadAsyncOperation();
    pk::Routine waitToShowUI(pk::Ref<pk::SceneObject> g);
};

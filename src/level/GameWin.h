#pragma once
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"
#include "platform/ui/Text.h"

// The win screen: level label, the coin count-up with its sound, the coins-for-an-advert
// button, the new-car offer, and the ways on (next level, replay, main menu).
class GameWin : public pk::Component {
    PK_COMPONENT(GameWin)
public:
    pk::Ref<pk::AudioSource> audioSource;
    pk::Template LevelLoading;
    pk::Ref<pk::Text> earnedCoins;
    pk::Ref<pk::Text> totalCoins;
    pk::Ref<pk::Text> LevelNUm;
    std::vector<pk::Template> CarToUnlocked;  // entry k: the offer when k + 1 cars are owned

private:
    int coins1 = 0;
    int coins2 = 0;
    bool anim = false;

public:
    pk::Ref<pk::SceneObject> RewardBtn;

    void onEnable() override;
    void start() override;
    void fixedUpdate() override;

    void coinAnim();
    void YellowCarUnlockedMethod();
    void NextLevel();
    void MainMenu();
    void Replay();
    void startCount();
    void CoinsReward();

    bool counting() const { return anim; }
    int shownBalance() const { return coins1; }
    int shownEarned() const { return coins2; }

    // "LEVEL  0n" below 10, else "LEVEL  n": the practice number in practice mode, the build
    // index otherwise. Shared with the lose screen.
    static std::string levelLabel();
    // The count-up's balance step: 1 below 100, 5 below 500, 10 below 1000, then 20.
    static int countStep(int balance);
    // One physics step of the count-up shared with the lose screen (balance and earned
    // value read afresh by the caller).
    static void countUpStep(int& coins1, int& coins2, int balance, int earned, pk::AudioSource* sound,
                            pk::Text* totalCoins, pk::Text* earnedCoins);

    static void reflect(pk::Reflector<GameWin>& r);
};

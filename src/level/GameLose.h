#pragma once
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

// The lose screen: the revive offer with its five-second countdown, then the result options
// (replay, next level, main menu) and the coin count-up.
// Children by index: 1 time-up notice, 2 result options, 3 revive offer.
class GameLose : public pk::Component {
    PK_COMPONENT(GameLose)
public:
    pk::Ref<pk::AudioSource> audioSource;
    pk::Ref<pk::Text> earnedCoins;
    pk::Ref<pk::Text> totalCoins;
    pk::Ref<pk::Text> LevelNUm;

private:
    int coins1 = 0;
    int coins2 = 0;
    bool anim = false;
    int i = 0;

public:
    std::vector<std::string> cd;  // countdown sprites: 0-3 one per second, 4 on accepting
    pk::Ref<pk::Image> img;

    void onEnable() override;
    void start() override;
    void fixedUpdate() override;

    void coinAnim();
    void starttime();
    void Watchad();
    void Skip();
    void MainMenu();
    void NextLevel();
    void Replay();
    void startCount();

    bool counting() const { return anim; }
    int shownBalance() const { return coins1; }
    int shownEarned() const { return coins2; }
    int countdownStep() const { return i; }

    static void reflect(pk::Reflector<GameLose>& r);

private:
    pk::Routine wait();
    void showOptions();  // children 1 and 3 hidden, 2 shown
};

#pragma once
#include "platform/engine/Engine.h"

// A level covered is a level paused: while the level is undecided and a full-screen advert
// (app-open, interstitial, rewarded) or the platform's own prompt (the browser's turn-your-
// phone notice) covers it, the game is held as in the background: no clock, physics or
// routine of the level runs, and the time scale is left alone.
class LevelCover : public pk::Component {
    PK_COMPONENT(LevelCover)
public:
    void onEnable() override;
    void onDisable() override;

    // What holds the level now.
    static bool covers();

private:
    int hold_ = 0;
};

#pragma once
#include <functional>
#include <string>

#include "bot/RouteDriver.h"

namespace pk {
class Engine;
}

// Plays one level of the build list with the autoplay bot, headless and as fast as the
// machine goes, through the real physics.
namespace bot {

struct RunResult {
    bool won = false;
    bool lost = false;     // crashed, fell, or ran out of time
    bool timedOut = false; // the countdown ran out
    double seconds = 0.0;  // game time from the bot's first frame to the decision
    float levelTime = 0.0f;
    float timeLeft = 0.0f; // on the countdown when the level was decided
    int laps = 0;          // looping routes (the city)
    std::string error;     // the level could not be played at all
};

// Puts the bot on the player car of the level scene just loaded at `buildIndex`: an
// "Autopilot" object carrying a RouteDriver with the route of that level's file.
RouteDriver* attachBot(int buildIndex, RouteDriver::Mode mode);

// Called after the level's first frame (0 s) and after every frame the bot drives, with the
// game time since that first frame: for whoever checks the level as it is played.
using FrameWatch = std::function<void(double seconds)>;

// Loads `buildIndex` now (the long-lived services must exist), attaches the bot and runs
// frames of 1/60 s until the level is decided or `maxSeconds` of game time have passed.
RunResult playLevel(pk::Engine& engine, int buildIndex, RouteDriver::Mode mode, double maxSeconds,
                    const FrameWatch& watch = {});

// One line for a person: "won in 41.2 s of 75 s (33.8 s left)" and the like.
std::string describe(const RunResult& r);

}  // namespace bot

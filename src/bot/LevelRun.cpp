/*
 * Plays one level with an autopilot in fixed steps of 1/60 second and reports how it ended.
 * playLevel loads the scene, attaches the bot through attachBot, and steps the engine until the
 * game is over, the level is gone or the time budget is spent; describe turns the result into one
 * line. The level's singletons can vanish during a frame, so they are tested again before use.
 */
#include "bot/LevelRun.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "level/CarController.h"
#include "level/TimerScript.h"
#include "level/UiManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "scenes/BuildList.h"

namespace bot {

// The route comes from the level file, not from the loaded scene, so buildIndex must be the level
// being played.
RouteDriver* attachBot(int buildIndex, RouteDriver::Mode mode) {
    scenes::LevelParse parsed = scenes::loadLevelFile(scenes::levelFileOf(buildIndex));
    if (!parsed.level) return nullptr;
    auto& o = pk::create("Autopilot");
    auto& driver = o.add<RouteDriver>();
    driver.route = parsed.level->route;
    driver.mode = mode;
    return &driver;
}

RunResult playLevel(pk::Engine& engine, int buildIndex, RouteDriver::Mode mode, double maxSeconds,
                    const FrameWatch& watch) {
    RunResult r;
    if (!engine.loadSceneNow(buildIndex) || engine.activeSceneIndex() != buildIndex) {
        r.error = "build index " + std::to_string(buildIndex) + " could not be loaded";
        return r;
    }
    constexpr double kFrame = 1.0 / 60.0;
    // This frame runs before the bot exists and is not counted in r.seconds.
    engine.frame(kFrame);
    if (!UiManager::Instance || !CarController::Instance) {
        r.error = "build index " + std::to_string(buildIndex) + " has no level flow or player car";
        return r;
    }
    RouteDriver* driver = attachBot(buildIndex, mode);
    if (!driver) {
        r.error = "level file of build index " + std::to_string(buildIndex) + " cannot be read";
        return r;
    }
    pk::Ref<RouteDriver> bot(driver);
    if (watch) watch(0.0);
    r.levelTime = TimerScript::Instance ? TimerScript::Instance->timeRemaining : 0.0f;
    // Whole frames only: 10.01 s gives 600.
    const long frames = static_cast<long>(maxSeconds / kFrame);
    // PARKLINE_BOT_TRACE=1: where the car is twice a second, for whoever tunes a route.
    const bool trace = std::getenv("PARKLINE_BOT_TRACE") != nullptr;
    long run = 0;
    for (; run < frames && UiManager::Instance && !UiManager::Instance->gameOver; ++run) {
        engine.frame(kFrame);
        // Reports the time at the frame's end, so the first call in the loop gets 1/60 after the
        // 0.0 above.
        if (watch && UiManager::Instance) watch(static_cast<double>(run + 1) * kFrame);
        if (trace && run % 30 == 0 && CarController::Instance && bot) {
            const pk::Transform& t = CarController::Instance->transform();
            const pk::Vec3 p = t.position(), f = t.forward();
            // Heading in degrees: 0 along +z, 90 along +x.
            std::fprintf(stderr, "%6.1f s  point %zu  at (%.1f, %.1f, %.1f)  heading %.0f\n", run * kFrame, bot->pointIndex(), p.x,
                         p.y, p.z, std::atan2(f.x, f.z) * 57.2958f);
        }
    }
    // Placed before the returns below so that input still held is let go however the loop ended.
    pk::Input::releaseAll();
    r.seconds = static_cast<double>(run) * kFrame;
    if (!UiManager::Instance) {
        r.error = "the level left its scene";
        return r;
    }
    r.timeLeft = TimerScript::Instance ? TimerScript::Instance->timeRemaining : 0.0f;
    r.won = UiManager::Instance->gameOver && CarController::Instance && CarController::Instance->WinCount == 150;
    r.lost = UiManager::Instance->gameOver && !r.won;
    r.timedOut = r.lost && r.timeLeft <= 0.0f;
    if (bot) r.laps = bot->laps();
    return r;
}

std::string describe(const RunResult& r) {
    if (!r.error.empty()) return "not played: " + r.error;
    char line[160];
    // timedOut implies lost, so it must be tested first.
    const char* how = r.won ? "won" : r.timedOut ? "out of time" : r.lost ? "lost" : "still running";
    std::snprintf(line, sizeof line, "%s after %.1f s of %.0f s (%.1f s left)", how, r.seconds, r.levelTime, r.timeLeft);
    return line;
}

}  // namespace bot

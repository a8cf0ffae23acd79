// Every level played by the autoplay bot through the real physics and the on-screen controls:
// each must be won with at least a quarter of its time to spare, while holding the
// accelerator down and steering straight ahead wins none after the first few. Each level's
// time follows from its route, not from how fast the bot happens to be.
#include <cstdio>

#include "GameFixture.h"
#include "bot/LevelRun.h"
#include "bot/LevelTime.h"
#include "level/ParkScore.h"
#include "platform/engine/Input.h"

namespace {

constexpr int kLastPractice = scenes::kMainLevels + 1 + scenes::kPracticeLevels;
constexpr int kNaiveMayWin = 3;  // the first levels are a straight drive into a bay

class BotLevelsTest : public GameFixture {
protected:
    bot::RunResult play(int index, RouteDriver::Mode mode, double seconds) {
        launch(index);
        bot::RunResult r = bot::playLevel(*engine, index, mode, seconds);
        pk::Input::releaseAll();
        return r;
    }
};

TEST_F(BotLevelsTest, TheBotWinsEveryLevelWithTimeToSpareAndFullThrottleDoesNot) {
    std::printf("%-12s %8s %8s %8s  %s\n", "level", "bot s", "time s", "left s", "full throttle");
    for (int index = 1; index <= kLastPractice; ++index) {
        const bot::RunResult r = play(index, RouteDriver::Mode::Route, 600.0);
        ASSERT_TRUE(r.error.empty()) << index << ": " << r.error;
        const std::string name = engine->activeSceneName();
        EXPECT_TRUE(r.won) << name << ": " << bot::describe(r);
        EXPECT_GE(r.timeLeft, 0.25f * r.levelTime) << name << ": " << bot::describe(r);
        // The bot parks as a careful player does: every level's loosest star is within reach.
        const ParkScore* park = ParkScore::Instance.get();
        ASSERT_NE(park, nullptr) << name;
        EXPECT_TRUE(park->measured) << name;
        EXPECT_GE(park->stars, 1) << name << ": " << park->describe();
        std::printf("%-12s park: %+6.0f cm across %+6.0f cm deep %+5.1f deg %4.1f km/h %d touches: score %d, %d stars\n",
                    name.c_str(), park->lateralCm, park->longitudinalCm, park->headingDeg, park->speedKmh,
                    park->contacts, park->score, park->stars);

        const bot::RunResult naive = play(index, RouteDriver::Mode::FullThrottle, r.levelTime + 2.0);
        if (index > kNaiveMayWin) EXPECT_FALSE(naive.won) << name << " is won with the accelerator held down";
        std::printf("%-12s %8.1f %8.0f %8.1f  %s\n", name.c_str(), r.seconds, r.levelTime, r.timeLeft,
                    bot::describe(naive).c_str());
    }
}

TEST_F(BotLevelsTest, InTheCityTheBotDrivesItsLoopForMinutesWithoutLosing) {
    const bot::RunResult r = play(scenes::kCityIndex, RouteDriver::Mode::Route, 240.0);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_FALSE(r.lost) << bot::describe(r);
    EXPECT_FALSE(r.won) << "the loop keeps clear of the car park";
    EXPECT_GE(r.laps, 1);
    std::printf("Mycity: %s, %d laps\n", bot::describe(r).c_str(), r.laps);
}

TEST(LevelTimes, EachLevelsTimeComesFromItsRoute) {
    for (int index = 1; index <= kLastPractice; ++index) {
        const std::string file = scenes::levelFileOf(index);
        const scenes::LevelParse parsed = scenes::loadLevelFile(file);
        ASSERT_TRUE(parsed.level) << parsed.error;
        EXPECT_FALSE(parsed.level->route.points.empty()) << file << " has no route";
        EXPECT_FLOAT_EQ(parsed.level->time, bot::levelTimeFor(*parsed.level)) << file;
    }
}

}  // namespace

// Scripts played through the executable's automation driver, as the autoplay bot plays.
#include <nlohmann/json.hpp>

#include "GameProcess.h"

namespace {

using Json = nlohmann::json;

// Runs the game once with the whole script as its input, one JSON command per line, and parses
// each output line as one answer. Answer i belongs to command i, which is why the tests index the
// result by script position. The caller's arguments follow the fixed ones.
std::vector<Json> play(const std::vector<std::string>& args, const std::vector<Json>& script) {
    std::string input;
    for (const Json& command : script) input += command.dump() + "\n";
    // Must outlive runGame, since the game is given this folder's path as its data directory.
    gameprocess::ScratchFolder data;
    std::vector<std::string> all{"--headless", "--automation", "--data-dir", data.path()};
    all.insert(all.end(), args.begin(), args.end());
    auto outcome = gameprocess::runGame(all, input);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    std::vector<Json> answers;
    for (const std::string& line : outcome.lines()) answers.push_back(Json::parse(line));
    // A failed EXPECT does not stop the function, so a short list can still be returned; callers
    // assert the size again before they index it.
    EXPECT_EQ(answers.size(), script.size()) << outcome.err;
    return answers;
}

// Drives at full throttle until the game is over, then follows the revive path: the offer appears,
// its button is pressed, the advert is earned and closed, and the level must be running again. The
// numbers beside the commands are the positions of the answers checked below.
TEST(Acceptance, ACrashAfterACheckpointIsRevivedThroughAWatchedAdvert) {
    const std::vector<Json> script = {
        {{"op", "frames"}, {"n", 30}},
        {{"op", "drive"}, {"throttle", 1}},
        {{"op", "seconds"}, {"s", 11}},                                                       // off the end of the course
        {{"op", "get"}, {"component", "UiManager"}, {"field", "gameOver"}},                   // 3
        {{"op", "get"}, {"component", "CarController"}, {"field", "LastCheckpoint"}},         // 4
        {{"op", "seconds"}, {"s", 2}},
        {{"op", "active"}, {"path", "Canvas/LoseScreen/ReviveOffer"}},                        // 6
        {{"op", "press"}, {"path", "Canvas/LoseScreen/ReviveOffer/Watch"}},                   // 7
        {{"op", "frames"}, {"n", 2}},
        {{"op", "ads"}, {"action", "earn"}},                                                  // 9
        {{"op", "ads"}, {"action", "close"}},
        {{"op", "frames"}, {"n", 3}},
        {{"op", "get"}, {"component", "UiManager"}, {"field", "gameOver"}},                   // 12
        {{"op", "active"}, {"path", "Canvas/LoseScreen"}},                                    // 13
        {{"op", "analytics"}},                                                                // 14
        {{"op", "quit"}},
    };
    auto a = play({"--scene", "17"}, script);
    ASSERT_EQ(a.size(), script.size());
    // Covers the commands whose answers are not checked by value; the message gives the script
    // position and the full answer.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i]["ok"]) << i << ": " << a[i].dump();
    EXPECT_EQ(a[3]["value"], true);
    // Confirms the precondition in the test's name: a checkpoint was reached before the crash.
    EXPECT_EQ(a[4]["value"], "CheckPoint1");
    EXPECT_EQ(a[6]["value"], true) << "the revive offer is made";
    // This answers the "earn" command, so the advert is still on screen after the reward and goes
    // only with the "close" that follows.
    EXPECT_EQ(a[9]["showing"], "rewarded");
    EXPECT_EQ(a[12]["value"], false) << "the level runs again";
    EXPECT_EQ(a[13]["value"], false);
    std::vector<std::string> contents;
    for (auto& e : a[14]["events"]) contents.push_back(e["content"]);
    // Vectors compare in order, so this fixes the sequence of the events as well as their number;
    // an extra event would fail it.
    EXPECT_EQ(contents, (std::vector<std::string>{"ShowRewAd", "ReviveButton", "UserRevived"}));
    for (auto& e : a[14]["events"]) EXPECT_EQ(e["level"], 17);
}

// Queues three failures for rewarded adverts before any frame is run, then drives for 13 seconds,
// as long as the 11 and 2 of the revive test. The lose screen must then show its result options in
// place of the offer.
TEST(Acceptance, AFailingAdvertNetworkOffersNoRevive) {
    const std::vector<Json> script = {
        {{"op", "ads"}, {"format", "rewarded"}, {"next", "fail"}},
        {{"op", "ads"}, {"format", "rewarded"}, {"next", "fail"}},
        {{"op", "ads"}, {"format", "rewarded"}, {"next", "fail"}},
        {{"op", "frames"}, {"n", 30}},
        {{"op", "drive"}, {"throttle", 1}},
        {{"op", "seconds"}, {"s", 13}},
        {{"op", "active"}, {"path", "Canvas/LoseScreen/ReviveOffer"}},   // 6
        {{"op", "active"}, {"path", "Canvas/LoseScreen/ResultOptions"}}, // 7
        {{"op", "quit"}},
    };
    auto a = play({"--scene", "17"}, script);
    ASSERT_EQ(a.size(), script.size());
    // Read together with the next check: a false here alone could also mean that the lose screen
    // had not come up.
    EXPECT_EQ(a[6]["value"], false);
    EXPECT_EQ(a[7]["value"], true);
}

// Starts without a scene argument, so the game opens on its own first scene. The script taps
// through the splash, picks a language, starts to play and reads the scene on both sides of the
// delay before the level.
TEST(Acceptance, FirstLaunchFromTheSplashToTheFirstLevel) {
    const std::vector<Json> script = {
        {{"op", "scene"}},                                                  // 0
        {{"op", "seconds"}, {"s", 2}},                                      // the intro's sounds
        {{"op", "pointer"}, {"held", true}},
        {{"op", "frames"}, {"n", 2}},
        {{"op", "pointer"}, {"held", false}},
        {{"op", "frames"}, {"n", 3}},
        {{"op", "scene"}},                                                  // 6
        {{"op", "active"}, {"path", "Canvas/LanguageSelection"}},           // 7
        {{"op", "press"}, {"path", "Canvas/LanguageSelection/English"}},
        {{"op", "frames"}, {"n", 3}},
        {{"op", "get"}, {"component", "UIController"}, {"field", "onboarding"}},  // 10
        {{"op", "call"}, {"component", "UIController"}, {"method", "PlayGame"}},
        {{"op", "seconds"}, {"s", 1.5}},
        {{"op", "scene"}},                                                  // 13: still waiting
        {{"op", "seconds"}, {"s", 1}},
        {{"op", "scene"}},                                                  // 15
        {{"op", "settings"}},                                               // 16
        {{"op", "quit"}},
    };
    auto a = play({}, script);
    ASSERT_EQ(a.size(), script.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i]["ok"]) << i << ": " << a[i].dump();
    EXPECT_EQ(a[0]["name"], "Splash");
    EXPECT_EQ(a[6]["name"], "MainMenu");
    EXPECT_EQ(a[7]["value"], true) << "the first launch asks for a language";
    EXPECT_EQ(a[10]["value"], true) << "the first-run guide is on";
    // These two checks bracket the wait after PlayGame: at 1.5 s the menu is still there, and
    // after one more second the level is loaded.
    EXPECT_EQ(a[13]["name"], "MainMenu");
    EXPECT_EQ(a[15]["name"], "Level1");
    EXPECT_EQ(a[15]["index"], 1);
    // Shows that pressing the English button reached the stored settings, not just the screen.
    EXPECT_EQ(a[16]["values"]["Language"], "en");
    EXPECT_EQ(a[16]["values"]["Coins"], 99614720);
}

}  // namespace

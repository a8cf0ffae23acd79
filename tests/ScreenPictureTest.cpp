// The windowed game drawn with software GL (SDL's offscreen driver on Mesa): screenshots
// checked for what a broken renderer gets wrong, and taps at on-screen places doing what the
// driver's press does. Pictures are checked with a tolerance, never byte for byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

#include "GameProcess.h"
#include "Picture.h"

namespace {

using Json = nlohmann::json;
using gameprocess::Outcome;
using gameprocess::runGame;

bool nearWhite(const unsigned char* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }
bool green(const unsigned char* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 30; }

// Runs one scripted session and returns the answers, one per command.
std::vector<Json> session(const std::vector<std::string>& args, const std::vector<Json>& commands) {
    std::string input;
    for (const Json& c : commands) input += c.dump() + "\n";
    const Outcome run = runGame(args, input, kSoftwareGl);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<Json> answers;
    for (const auto& line : run.lines()) answers.push_back(Json::parse(line, nullptr, false));
    EXPECT_EQ(answers.size(), commands.size()) << run.err;
    for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_TRUE(answers[i].value("ok", false)) << commands[i] << " -> " << answers[i];
    answers.resize(commands.size());
    return answers;
}

TEST(ScreenPictures, SplashAndMenuAreDrawnAndTapsDoWhatPressDoes) {
    gameprocess::ScratchFolder scratch;
    const std::string dir = scratch.path();
    const auto a = session(
        {"--automation", "--window", "640x360", "--data-dir", dir + "/data"},
        {
            {{"op", "frames"}, {"n", 10}},
            {{"op", "screenshot"}, {"path", dir + "/splash.png"}},       // 1
            {{"op", "rect"}, {"path", "Splash/TouchToStart"}},           // 2
            {{"op", "seconds"}, {"s", 3.5}},
            {{"op", "tap"}, {"x", 320}, {"y", 180}},
            {{"op", "seconds"}, {"s", 3}},
            {{"op", "scene"}},                                           // 6
            {{"op", "rect"}, {"path", "Canvas/LanguageSelection/English"}},  // 7
        });
    ASSERT_EQ(a[6].value("name", ""), "MainMenu") << "a tap on the splash starts the game";
    const Json english = a[7];
    ASSERT_TRUE(english.value("reachable", false)) << english;

    Picture splash(dir + "/splash.png");
    ASSERT_TRUE(splash.loaded());
    EXPECT_EQ(splash.w, 640);
    EXPECT_EQ(splash.h, 360);
    EXPECT_GT(splash.colours(), 8u) << "a blank or one-colour frame";
    EXPECT_GT(splash.share(a[2], nearWhite), 0.03) << "the prompt's text is drawn in its rect";
    EXPECT_LT(splash.share(Json{{"x", 0}, {"y", 0}, {"w", 640}, {"h", 60}}, nearWhite), 0.01) << "and not everywhere";

    // Tapping the language at its place does what pressing it does; the menu then shows.
    const auto b = session(
        {"--automation", "--window", "640x360", "--data-dir", dir + "/data", "--scene", "MainMenu"},
        {
            {{"op", "frames"}, {"n", 5}},
            {{"op", "tap"}, {"x", english["x"].get<double>() + english["w"].get<double>() / 2},
             {"y", english["y"].get<double>() + english["h"].get<double>() / 2}},  // 1
            {{"op", "frames"}, {"n", 30}},
            {{"op", "active"}, {"path", "Canvas/LanguageSelection"}},  // 3
            {{"op", "rect"}, {"path", "Canvas/Body/PlayGame"}},  // 4
            {{"op", "screenshot"}, {"path", dir + "/menu.png"}},
        });
    EXPECT_EQ(b[1].value("hit", Json()), "Canvas/LanguageSelection/English");
    EXPECT_EQ(b[3].value("value", Json()), false) << "the language panel closed as after a press";
    Picture menu(dir + "/menu.png");
    ASSERT_TRUE(menu.loaded());
    EXPECT_GT(menu.colours(), 8u);
    EXPECT_GT(menu.share(b[4], green), 0.3) << "the play button is drawn in its rect " << b[4];
}

TEST(ScreenPictures, ALevelShowsItsWorldAndTheControlsOnTheChosenSide) {
    gameprocess::ScratchFolder scratch;
    const std::string dir = scratch.path();
    const auto a = session(
        {"--automation", "--window", "640x360", "--data-dir", dir + "/data", "--scene", "3"},
        {
            {{"op", "frames"}, {"n", 30}},
            {{"op", "screenshot"}, {"path", dir + "/right.png"}},                   // 1
            {{"op", "rect"}, {"path", "Canvas/KestrelCanvasRHS/Accelerator"}},      // 2
            {{"op", "rect"}, {"path", "Canvas/CanvasHeader/StL"}},                  // 3
        });
    const Json gas = a[2], swap = a[3];
    ASSERT_TRUE(gas.value("reachable", false)) << gas;
    EXPECT_GT(gas["x"].get<double>(), 320) << "the right-hand layout has its pedals on the right";
    Picture right(dir + "/right.png");
    ASSERT_TRUE(right.loaded());
    EXPECT_GT(right.colours(), 8u);
    EXPECT_GT(right.share(gas, green), 0.3) << "the gas pedal is drawn where it is touched";
    // The world is drawn: the middle of the frame is not the sky's plain colour alone.
    EXPECT_GT(right.share(Json{{"x", 160}, {"y", 120}, {"w", 320}, {"h", 200}},
                          [](const unsigned char* p) { return p[2] < p[0] + 25; }), 0.3)
        << "grey ground and shapes, not blue sky";

    // Tapping the side switch moves the pedals to the left, and the picture agrees.
    const auto b = session(
        {"--automation", "--window", "640x360", "--data-dir", dir + "/data", "--scene", "3"},
        {
            {{"op", "frames"}, {"n", 5}},
            {{"op", "tap"}, {"x", swap["x"].get<double>() + swap["w"].get<double>() / 2},
             {"y", swap["y"].get<double>() + swap["h"].get<double>() / 2}},   // 1
            {{"op", "frames"}, {"n", 5}},
            {{"op", "active"}, {"path", "Canvas/KestrelCanvas"}},              // 3
            {{"op", "rect"}, {"path", "Canvas/KestrelCanvas/Accelerator"}},    // 4
            {{"op", "screenshot"}, {"path", dir + "/left.png"}},
        });
    EXPECT_EQ(b[1].value("hit", Json()), "Canvas/CanvasHeader/StL");
    EXPECT_EQ(b[3].value("value", Json()), true) << "the left-hand controls show after the tap";
    ASSERT_TRUE(b[4].contains("x")) << b[4];
    EXPECT_LT(b[4]["x"].get<double>(), 320) << "and have their pedals on the left";
    Picture left(dir + "/left.png");
    ASSERT_TRUE(left.loaded());
    EXPECT_GT(left.share(b[4], green), 0.3);
    EXPECT_LT(left.share(gas, green), 0.1) << "nothing green left where the right-hand gas was";
}

}  // namespace

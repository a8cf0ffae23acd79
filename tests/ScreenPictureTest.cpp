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

// The splash, then the menu's screens (front page, settings, quit confirmation, daily reward):
// drawn, each control where its rect says, and tapping there doing what pressing does.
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
            // Where the menu's dialogs put their controls, for the next run to tap.
            {{"op", "press"}, {"path", "Canvas/Body/SettingsButton"}},
            {{"op", "rect"}, {"path", "Canvas/SettingsDialog/Controls/SRHS"}},  // 9
            {{"op", "rect"}, {"path", "Canvas/SettingsDialog/Close"}},          // 10
            {{"op", "press"}, {"path", "Canvas/SettingsDialog/Close"}},
            {{"op", "press"}, {"path", "Canvas/Header/BackButton"}},
            {{"op", "rect"}, {"path", "Canvas/ExitPannel/No"}},                 // 13
            {{"op", "press"}, {"path", "Canvas/ExitPannel/No"}},
            {{"op", "rect"}, {"path", "Canvas/Body/SettingsButton"}},           // 15
            {{"op", "rect"}, {"path", "Canvas/Header/BackButton"}},             // 16
            {{"op", "clock"}, {"advance_s", 90000}},
            {{"op", "call"}, {"component", "UIController"}, {"method", "Home"}},
            {{"op", "frames"}, {"n", 5}},
            {{"op", "rect"}, {"path", "Canvas/DailyRewardPannel/Claim"}},       // 20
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

    for (int i : {9, 10, 13, 15, 16, 20}) ASSERT_TRUE(a[i].contains("x")) << i << ": " << a[i];

    // Tapping at the places found does what pressing there does: the language, then each
    // menu screen, with every screen drawn and its controls where their rects say.
    auto tap = [](const Json& r) {
        return Json{{"op", "tap"}, {"x", r["x"].get<double>() + r["w"].get<double>() / 2},
                    {"y", r["y"].get<double>() + r["h"].get<double>() / 2}};
    };
    auto rect = [](const std::string& path) { return Json{{"op", "rect"}, {"path", "Canvas/" + path}}; };
    auto active = [](const std::string& path) { return Json{{"op", "active"}, {"path", "Canvas/" + path}}; };
    auto shot = [&](const std::string& name) { return Json{{"op", "screenshot"}, {"path", dir + "/" + name + ".png"}}; };
    const char* frontPage[] = {"Body/Carousel/ParkingLotCard", "Body/Carousel/ShipYardCard", "Body/Carousel/CityCard",
                               "Body/Pages/ParkingLotPage/Play", "Header/Coins", "Header/BackButton",
                               "Body/SettingsButton", "Body/LevelsButton", "Body/RaceButton", "Body/PlayGame",
                               "Body/UnlockAllLevels", "Body/UnlockAllCars"};
    std::vector<Json> script = {{{"op", "frames"}, {"n", 5}}, tap(english), {{"op", "frames"}, {"n", 30}}, shot("front"),
                                rect("AdNativePanel"),                                            // 4
                                active("LanguageSelection")};                                     // 5
    for (const char* path : frontPage) script.push_back(rect(path));  // 6..17
    const std::size_t steps = script.size();
    for (const Json& c : std::vector<Json>{
             tap(a[15]), {{"op", "frames"}, {"n", 2}}, active("SettingsDialog"),         // +0..2
             tap(a[9]), {{"op", "settings"}}, shot("settings"),                           // +3..5
             rect("SettingsDialog/Controls/SRHS"), rect("SettingsDialog/Close"),         // +6, 7
             tap(a[10]), active("SettingsDialog"),                                       // +8, 9
             tap(a[16]), {{"op", "frames"}, {"n", 2}}, active("ExitPannel"), shot("exit"),  // +10..13
             rect("ExitPannel/Yes"), rect("ExitPannel/No"), tap(a[13]), active("ExitPannel"),  // +14..17
             {{"op", "clock"}, {"advance_s", 3 * 86400}},
             {{"op", "call"}, {"component", "UIController"}, {"method", "Home"}},
             {{"op", "frames"}, {"n", 5}}, active("DailyRewardPannel"), {{"op", "text"}, {"path", "Canvas/Header/Coins"}},
             shot("daily"), rect("DailyRewardPannel/Claim"), rect("DailyRewardPannel/RewardButton"),  // +21..25
             tap(a[20]), {{"op", "frames"}, {"n", 2}}, active("DailyRewardPannel"),
             {{"op", "text"}, {"path", "Canvas/Header/Coins"}},  // +26..29
         })
        script.push_back(c);
    const auto b = session({"--automation", "--window", "640x360", "--data-dir", dir + "/data", "--scene", "MainMenu"}, script);
    auto at = [&](std::size_t k) -> const Json& { return b[steps + k]; };
    EXPECT_EQ(b[1].value("hit", Json()), "Canvas/LanguageSelection/English");
    EXPECT_EQ(b[5].value("value", Json()), false) << "the language panel closed as after a press";

    // The front page: every control shown and reachable, the advert over none of them, the
    // chosen mode's card larger than the others, labels drawn.
    Picture front(dir + "/front.png");
    ASSERT_TRUE(front.loaded());
    EXPECT_GT(front.colours(), 8u);
    const Json& ad = b[4];
    EXPECT_GT(front.share(b[15], green), 0.3) << "the continue button is drawn in its rect " << b[15];
    ASSERT_TRUE(ad.value("shown", false)) << "the native advert arrived and shows: " << ad;
    for (std::size_t i = 0; i < std::size(frontPage); ++i) {
        const Json& r = b[6 + i];
        ASSERT_TRUE(r.value("reachable", false)) << frontPage[i] << ": " << r;
        const bool apart = r["x"].get<double>() >= ad["x"].get<double>() + ad["w"].get<double>() ||
                           ad["x"].get<double>() >= r["x"].get<double>() + r["w"].get<double>() ||
                           r["y"].get<double>() >= ad["y"].get<double>() + ad["h"].get<double>() ||
                           ad["y"].get<double>() >= r["y"].get<double>() + r["h"].get<double>();
        EXPECT_TRUE(apart) << "the advert covers " << frontPage[i];
    }
    EXPECT_GT(b[6]["w"].get<double>(), 1.2 * b[7]["w"].get<double>()) << "the chosen card stands out";
    EXPECT_GT(front.share(b[6], [](const unsigned char* p) { return p[2] > p[0] + 60; }), 0.3) << "its picture is drawn";
    for (std::size_t i : {12u, 13u, 14u, 15u})
        EXPECT_GT(front.share(b[i], nearWhite), 0.02) << frontPage[i - 6] << " shows its label";

    // Settings: the tap opened it, the tapped layout is stored and drawn switched on.
    EXPECT_EQ(at(2).value("value", Json()), true) << "tapping Settings opens the dialog";
    EXPECT_EQ(at(4)["values"]["HanTog"], 1) << "tapping the right-hand wheel layout chose it";
    Picture settings(dir + "/settings.png");
    ASSERT_TRUE(settings.loaded());
    EXPECT_GT(settings.share(at(6), green), 0.04) << "its switch is drawn on";
    EXPECT_GT(settings.share(at(7), nearWhite), 0.01) << "Close shows its label";
    EXPECT_EQ(at(9).value("value", Json()), false) << "tapping Close closes it";

    // The quit confirmation: a clear yes and no, and no keeps the game.
    EXPECT_EQ(at(12).value("value", Json()), true);
    Picture quit(dir + "/exit.png");
    ASSERT_TRUE(quit.loaded());
    EXPECT_GT(quit.share(at(14), green), 0.3);
    EXPECT_GT(quit.share(at(15), [](const unsigned char* p) { return p[0] > p[1] + 60; }), 0.3);
    EXPECT_EQ(at(17).value("value", Json()), false);

    // The daily reward a day later: drawn with its two claims, and a tap on the plain claim pays ten.
    EXPECT_EQ(at(21).value("value", Json()), true);
    Picture daily(dir + "/daily.png");
    ASSERT_TRUE(daily.loaded());
    EXPECT_GT(daily.share(at(24), green), 0.3);
    EXPECT_GT(daily.share(at(25), [](const unsigned char* p) { return p[0] > 180 && p[1] > 140 && p[2] < 90; }), 0.3)
        << "the advert claim is drawn in its rect";
    EXPECT_EQ(at(28).value("value", Json()), false);
    EXPECT_EQ(std::stoll(at(29)["value"].get<std::string>()) - std::stoll(at(22)["value"].get<std::string>()), 10);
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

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

// These tests take a pixel as its red, green and blue bytes, 0 to 255. Fixed floors and ceilings
// leave room for blended edges and small differences in rendering.
bool nearWhite(const unsigned char* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }
// Compares the channels with each other, so the shade may vary. (60, 160, 70) passes, as 160 is
// above both 100 and 100, while any grey fails because its channels are equal.
bool green(const unsigned char* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 30; }
bool red(const unsigned char* p) { return p[0] > p[1] + 60 && p[0] > p[2] + 60; }
bool dark(const unsigned char* p) { return p[0] < 60 && p[1] < 60 && p[2] < 70; }

// Runs one scripted session and returns the answers, one per command.
std::vector<Json> session(const std::vector<std::string>& args, const std::vector<Json>& commands) {
    // All commands are written before the game starts and the answers are read after it has ended.
    // A command therefore cannot depend on an answer from the same session, which is why the tests
    // find positions in one session and tap them in a second.
    std::string input;
    for (const Json& c : commands) input += c.dump() + "\n";
    const Outcome run = runGame(args, input, kSoftwareGl);
    // The ASSERT_ macros return without a value, so a function that returns a vector has to use
    // EXPECT_ and carry on after a failure.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<Json> answers;
    // With exceptions switched off, a line that is not JSON becomes a discarded value and parse
    // does not throw.
    for (const auto& line : run.lines()) answers.push_back(Json::parse(line, nullptr, false));
    EXPECT_EQ(answers.size(), commands.size()) << run.err;
    for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_TRUE(answers[i].value("ok", false)) << commands[i] << " -> " << answers[i];
    // Callers address answers by the position of their command. After a run that ended early, the
    // list is filled up with null values, so those positions still exist.
    answers.resize(commands.size());
    return answers;
}

// The splash, then the menu's screens (front page, settings, quit confirmation, daily reward):
// drawn, each control where its rect says, and tapping there doing what pressing does.
// --- garage and level lists: the level list, the car list and the showroom, in the menu's run ---
// The main list's grid of cells.
const std::string kCell = "Canvas/LevelUI/ScrollView/Content/";

// The margin over green is smaller than the one over red, so lighter blues that lean towards green
// still count: (40, 130, 220) passes.
bool blue(const unsigned char* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 20; }
// A looser nearWhite: (210, 210, 210) counts here but not there.
bool light(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool yellow(const unsigned char* p) { return p[0] > 180 && p[1] > 150 && p[2] < 90; }

// Run from the front page at 640x360; the taps aim where the layout puts the controls there.
std::vector<Json> garageCommands(const std::string& dir) {
    return {
        {{"op", "call"}, {"component", "UIController"}, {"method", "showLevelUi"}},
        {{"op", "frames"}, {"n", 30}},
        {{"op", "screenshot"}, {"path", dir + "/levels.png"}},
        {{"op", "rect"}, {"path", kCell + "Row1/Level1/Button"}},
        {{"op", "rect"}, {"path", kCell + "Row2/Level3/Grey/Lock/Body"}},
        {{"op", "rect"}, {"path", kCell + "Row15/Level30/Button"}},
        // A swipe that starts on an open cell scrolls the grid and loads nothing.
        {{"op", "touch"}, {"id", 1}, {"x", 320}, {"y", 150}, {"phase", "down"}},
        {{"op", "touch"}, {"id", 1}, {"x", 220}, {"y", 150}, {"phase", "move"}},
        {{"op", "touch"}, {"id", 1}, {"x", 220}, {"y", 150}, {"phase", "up"}},
        {{"op", "rect"}, {"path", kCell + "Row1/Level1/Button"}},
        {{"op", "get"}, {"component", "UIController"}, {"field", "levelGo"}},
        {{"op", "call"}, {"component", "UIController"}, {"method", "CarSelectionButton"}, {"arg", false}},
        {{"op", "frames"}, {"n", 30}},
        {{"op", "screenshot"}, {"path", dir + "/cars.png"}},
        {{"op", "rect"}, {"path", "Canvas/CarsList/Entries/Car1/Name"}},
        {{"op", "rect"}, {"path", "Canvas/CarsList/Entries/Car2/Buy"}},
        {{"op", "tap"}, {"x", 110}, {"y", 203}},  // the first car's entry
        {{"op", "frames"}, {"n", 60}},
        {{"op", "screenshot"}, {"path", dir + "/showroom.png"}},
        {{"op", "rect"}, {"path", "Canvas/ShowroomUI/CarName"}},
        {{"op", "rect"}, {"path", "Canvas/ShowroomUI/Ratings/Acceleration/Fill"}},
        {{"op", "rect"}, {"path", "Canvas/ShowroomUI/PlayButton"}},
        {{"op", "rect"}, {"path", "Canvas/ShowroomUI/NextButton"}},
        {{"op", "tap"}, {"x", 592}, {"y", 173}},  // the next car's arrow
        {{"op", "frames"}, {"n", 60}},
        {{"op", "text"}, {"path", "Canvas/ShowroomUI/CarName"}},
        {{"op", "screenshot"}, {"path", dir + "/showroom2.png"}},
        {{"op", "rect"}, {"path", "Canvas/ShowroomUI/BuyButton"}},
        {{"op", "rect"}, {"path", "Canvas/ShowroomUI/Price/Amount"}},
        {{"op", "rect"}, {"path", "Canvas/ShowroomUI/LockImg/Body"}},
        {{"op", "log"}},
    };
}

// `first`: the index of the answer to garageCommands' first command.
void checkGarage(const std::vector<Json>& b, std::size_t first, const std::string& dir) {
    ASSERT_GE(b.size(), first + 31) << "the run ended early";
    const Json* g = &b[first];
    const Json open = g[3], locked = g[4], last = g[5], swiped = g[9];
    Picture levels(dir + "/levels.png");
    ASSERT_TRUE(levels.loaded());
    EXPECT_GT(levels.colours(), 8u);
    // The taps below are aimed at where the layout puts these at 640x360.
    EXPECT_NEAR(open["x"].get<double>() + open["w"].get<double>() / 2, 320, 3) << open;
    EXPECT_NEAR(open["y"].get<double>() + open["h"].get<double>() / 2, 150, 3) << open;
    EXPECT_TRUE(open.value("reachable", false)) << open;
    EXPECT_GT(levels.share(open, blue), 0.4) << "an open cell is drawn in its rect";
    EXPECT_GT(levels.share(open, nearWhite), 0.005) << "with its number";
    EXPECT_GT(levels.share(locked, light), 0.5) << "a locked cell shows its padlock";
    EXPECT_TRUE(last.value("shown", false));
    EXPECT_FALSE(last.value("reachable", true)) << "a cell scrolled out of the view cannot be tapped";
    EXPECT_NEAR(swiped["x"].get<double>(), open["x"].get<double>() - 100, 1.5) << "the grid follows the finger";
    EXPECT_EQ(g[10].value("value", Json()), 0) << "a swipe is not a press";

    Picture cars(dir + "/cars.png");
    ASSERT_TRUE(cars.loaded());
    EXPECT_GT(cars.share(g[14], nearWhite), 0.03) << "the car's name is drawn in its entry";
    EXPECT_GT(cars.share(g[15], green), 0.3) << "the next car in order shows its buy button";
    EXPECT_EQ(g[16].value("hit", Json()), "Canvas/CarsList/Entries/Car1");

    Picture room(dir + "/showroom.png");
    ASSERT_TRUE(room.loaded());
    EXPECT_GT(room.share(g[19], nearWhite), 0.03) << "the car's name is drawn";
    EXPECT_GT(room.share(g[20], yellow), 0.25) << "the acceleration bar's fill is drawn as far as its value";
    EXPECT_GT(room.share(g[21], green), 0.3) << "the play button is drawn";
    EXPECT_LT(g[20]["x"].get<double>(), 320) << "ratings on the left";
    EXPECT_GT(g[21]["x"].get<double>(), 320) << "play on the right";
    const Json next = g[22];
    EXPECT_NEAR(next["x"].get<double>() + next["w"].get<double>() / 2, 592, 3) << next;
    EXPECT_NEAR(next["y"].get<double>() + next["h"].get<double>() / 2, 173, 3) << next;
    EXPECT_EQ(g[25].value("value", Json()), "Limousine") << "the arrow's tap steps to the next car";
    Picture room2(dir + "/showroom2.png");
    ASSERT_TRUE(room2.loaded());
    EXPECT_GT(room2.share(g[27], green), 0.3) << "the next car in order shows its buy button";
    EXPECT_GT(room2.share(g[28], yellow), 0.05) << "and its price";
    EXPECT_GT(room2.share(g[29], light), 0.5) << "and the padlock";
    // The paint and the floor reflect the stage: its surroundings were drawn into the environment.
    const std::string bake = "the environment round \"StageSurround\" baked in ";
    int covered = -1;
    for (const Json& line : g[30].value("lines", Json::array()))
        if (const auto at = line.get<std::string>().find(", shapes on "); line.get<std::string>().find(bake) != std::string::npos)
            covered = std::stoi(line.get<std::string>().substr(at + 12));
    EXPECT_GT(covered, 30) << "the floor, the turntable and the backdrop fill much of the stage's view";
    EXPECT_LT(covered, 95) << "and the studio's walls the rest";
}
// --- end of garage and level lists ---

TEST(ScreenPictures, SplashAndMenuAreDrawnAndTapsDoWhatPressDoes) {
    gameprocess::ScratchFolder scratch;
    const std::string dir = scratch.path();
    // The first session mainly collects positions. It opens each dialog with press, which needs
    // only a path, and records the rects that the second session will tap. Both use the same data
    // folder, so the second starts from whatever the first stored there.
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
    // The positions gathered after this point belong to the menu, so the test stops here if the
    // tap did not lead there.
    ASSERT_EQ(a[6].value("name", ""), "MainMenu") << "a tap on the splash starts the game";
    const Json english = a[7];
    ASSERT_TRUE(english.value("reachable", false)) << english;

    Picture splash(dir + "/splash.png");
    ASSERT_TRUE(splash.loaded());
    EXPECT_EQ(splash.w, 640);
    EXPECT_EQ(splash.h, 360);
    EXPECT_GT(splash.colours(), 8u) << "a blank or one-colour frame";
    EXPECT_GT(splash.share(a[2], nearWhite), 0.03) << "the prompt's text is drawn in its rect";
    // The strip holds 640 x 60 = 38400 pixels, of which fewer than 384 may be near white. A frame
    // that is white all over would pass the check on the prompt but fails this one.
    EXPECT_LT(splash.share(Json{{"x", 0}, {"y", 0}, {"w", 640}, {"h", 60}}, nearWhite), 0.01) << "and not everywhere";

    // tap reads these rects with operator[], which on a const Json requires the key to exist, so
    // the test stops before using a rect that was not found.
    for (int i : {9, 10, 13, 15, 16, 20}) ASSERT_TRUE(a[i].contains("x")) << i << ": " << a[i];

    // Tapping at the places found does what pressing there does: the language, then each
    // menu screen, with every screen drawn and its controls where their rects say.
    auto tap = [](const Json& r) {
        // Aims at the centre: a rect at x 100 with width 40 is tapped at x 120.
        return Json{{"op", "tap"}, {"x", r["x"].get<double>() + r["w"].get<double>() / 2},
                    {"y", r["y"].get<double>() + r["h"].get<double>() / 2}};
    };
    auto rect = [](const std::string& path) { return Json{{"op", "rect"}, {"path", "Canvas/" + path}}; };
    auto active = [](const std::string& path) { return Json{{"op", "active"}, {"path", "Canvas/" + path}}; };
    auto shot = [&](const std::string& name) { return Json{{"op", "screenshot"}, {"path", dir + "/" + name + ".png"}}; };
    // The order is relied on below: the answers for these paths land at b[6] to b[17], so b[6] is
    // the parking lot card, b[12] the settings button and b[15] PlayGame.
    const char* frontPage[] = {"Body/Carousel/ParkingLotCard", "Body/Carousel/ShipYardCard", "Body/Carousel/CityCard",
                               "Body/Pages/ParkingLotPage/Play", "Header/Coins", "Header/BackButton",
                               "Body/SettingsButton", "Body/LevelsButton", "Body/RaceButton", "Body/PlayGame",
                               "Body/UnlockAllLevels", "Body/UnlockAllCars"};
    std::vector<Json> script = {{{"op", "frames"}, {"n", 5}}, tap(english), {{"op", "frames"}, {"n", 30}}, shot("front"),
                                rect("Body/AdNativePanel"),                                         // 4
                                active("LanguageSelection")};                                     // 5
    for (const char* path : frontPage) script.push_back(rect(path));  // 6..17
    // Six commands and twelve front page rects come first, so steps is 18 and the +n marks below
    // count from there: at(4) is b[22], the stored settings.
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
             // The header leads back from the panels, so it stays over them.
             {{"op", "press"}, {"path", "Canvas/Body/LevelsButton"}}, {{"op", "seconds"}, {"s", 1.5}},
             rect("Header/BackButton"),  // +32
         })
        script.push_back(c);
    // 18 commands and the 33 of the block above put the garage answers at b[51] onwards. Taking
    // the size at this point keeps checkGarage right when commands are added before it.
    const std::size_t garageFirst = script.size();  // garage and level lists
    for (const Json& c : garageCommands(dir)) script.push_back(c);
    // Starts straight in the menu, so the splash is not played again before the language is
    // tapped.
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
    // Must hold before the loop, which compares each control with the advert's rect.
    ASSERT_TRUE(ad.value("shown", false)) << "the native advert arrived and shows: " << ad;
    for (std::size_t i = 0; i < std::size(frontPage); ++i) {
        const Json& r = b[6 + i];
        ASSERT_TRUE(r.value("reachable", false)) << frontPage[i] << ": " << r;
        // Two rects are apart when one lies wholly to the right, left, below or above the other.
        // Shared edges count as apart: with the advert at x 400 and width 200, a control starting
        // at x 600 passes.
        const bool apart = r["x"].get<double>() >= ad["x"].get<double>() + ad["w"].get<double>() ||
                           ad["x"].get<double>() >= r["x"].get<double>() + r["w"].get<double>() ||
                           r["y"].get<double>() >= ad["y"].get<double>() + ad["h"].get<double>() ||
                           ad["y"].get<double>() >= r["y"].get<double>() + r["h"].get<double>();
        EXPECT_TRUE(apart) << "the advert covers " << frontPage[i];
    }
    // The parking lot card is compared with the shipyard card: if the latter is 100 wide, the
    // former must be wider than 120.
    EXPECT_GT(b[6]["w"].get<double>(), 1.2 * b[7]["w"].get<double>()) << "the chosen card stands out";
    // Looser than blue(): the picture only has to be clearly bluer than it is red, whatever its
    // green.
    EXPECT_GT(front.share(b[6], [](const unsigned char* p) { return p[2] > p[0] + 60; }), 0.3) << "its picture is drawn";
    // Settings, levels, race and play. The names start at b[6], so i - 6 leads back to the path
    // for the message.
    for (std::size_t i : {12u, 13u, 14u, 15u})
        EXPECT_GT(front.share(b[i], nearWhite), 0.02) << frontPage[i - 6] << " shows its label";

    // Settings: the tap opened it, the tapped layout is stored and drawn switched on.
    EXPECT_EQ(at(2).value("value", Json()), true) << "tapping Settings opens the dialog";
    // Read from the game's stored settings, so the tap has to change the saved choice as well as
    // the picture checked next.
    EXPECT_EQ(at(4)["values"]["HanTog"], 1) << "tapping the right-hand wheel layout chose it";
    Picture settings(dir + "/settings.png");
    ASSERT_TRUE(settings.loaded());
    EXPECT_GT(settings.share(at(6), green), 0.04) << "its switch is drawn on";
    EXPECT_GT(settings.share(at(7), nearWhite), 0.01) << "Close shows its label";
    // Read after the tap on Close, while at(2) was read after the tap that opened the dialog;
    // together they show that both taps worked.
    EXPECT_EQ(at(9).value("value", Json()), false) << "tapping Close closes it";

    // The quit confirmation: a clear yes and no, and no keeps the game.
    EXPECT_EQ(at(12).value("value", Json()), true);
    Picture quit(dir + "/exit.png");
    ASSERT_TRUE(quit.loaded());
    EXPECT_GT(quit.share(at(14), green), 0.3);
    // Only red over green is compared, so a red that leans towards pink or purple passes here
    // though red() might reject it.
    EXPECT_GT(quit.share(at(15), [](const unsigned char* p) { return p[0] > p[1] + 60; }), 0.3);
    EXPECT_EQ(at(17).value("value", Json()), false);

    // The daily reward a day later: drawn with its two claims, and a tap on the plain claim pays ten.
    EXPECT_EQ(at(21).value("value", Json()), true);
    Picture daily(dir + "/daily.png");
    ASSERT_TRUE(daily.loaded());
    EXPECT_GT(daily.share(at(24), green), 0.3);
    // Accepts a deeper yellow than yellow() does: green may go down to 141, where the shared test
    // needs 151.
    EXPECT_GT(daily.share(at(25), [](const unsigned char* p) { return p[0] > 180 && p[1] > 140 && p[2] < 90; }), 0.3)
        << "the advert claim is drawn in its rect";
    EXPECT_EQ(at(28).value("value", Json()), false);
    // Both amounts are read from the header's label, before and after the tap. stoll stops at the
    // first character that is not a digit, so the label has to show plain digits: "1,010" would be
    // read as 1.
    EXPECT_EQ(std::stoll(at(29)["value"].get<std::string>()) - std::stoll(at(22)["value"].get<std::string>()), 10);
    EXPECT_TRUE(at(32).value("reachable", false)) << "the way back over the level list: " << at(32);

    // Kept last because an ASSERT_ inside checkGarage ends that function alone and the test would
    // run on after it.
    checkGarage(b, garageFirst, dir);  // garage and level lists
}

// The settings' language list, open over the card below it: nothing shows through.
TEST(ScreenPictures, AnOpenLanguageListHidesWhatLiesBehindIt) {
    gameprocess::ScratchFolder scratch;
    const std::string dir = scratch.path();
    const auto a = session({"--automation", "--window", "640x360", "--data-dir", dir + "/data", "--scene", "MainMenu"},
                           {{{"op", "frames"}, {"n", 5}},
                            {{"op", "press"}, {"path", "Canvas/LanguageSelection/English"}},
                            {{"op", "frames"}, {"n", 30}},
                            {{"op", "press"}, {"path", "Canvas/Body/SettingsButton"}},
                            {{"op", "frames"}, {"n", 5}},
                            {{"op", "rect"}, {"path", "Canvas/SettingsDialog/LangDropDown"}},  // 5
                            {{"op", "tap"}, {"x", 155}, {"y", 163}},                           // its centre at 640x360
                            {{"op", "frames"}, {"n", 2}},
                            {{"op", "screenshot"}, {"path", dir + "/list.png"}}});
    const Json& box = a[5];
    EXPECT_EQ(a[6].value("hit", Json()), "Canvas/SettingsDialog/LangDropDown");
    Picture list(dir + "/list.png");
    ASSERT_TRUE(list.loaded());
    // The second row's right part, clear of its words: one colour, whatever lies below.
    const double x = box["x"].get<double>(), y = box["y"].get<double>(), w = box["w"].get<double>(), h = box["h"].get<double>();
    const Json row{{"x", x + w * 0.86}, {"y", y + 2 * h + h * 0.15}, {"w", w * 0.1}, {"h", h * 0.7}};
    const unsigned char* ref = list.at(static_cast<int>(x + w * 0.86), static_cast<int>(y + 2.5 * h));
    EXPECT_GT(list.share(row, [ref](const unsigned char* p) {
        return std::abs(p[0] - ref[0]) <= 3 && std::abs(p[1] - ref[1]) <= 3 && std::abs(p[2] - ref[2]) <= 3;
    }), 0.99) << "the list is opaque";
    // Drawn in its own colour, not the card's beside it.
    const unsigned char* card = list.at(static_cast<int>(x + w + 4), static_cast<int>(y + 2.5 * h));
    EXPECT_GT(std::abs(card[0] - ref[0]) + std::abs(card[1] - ref[1]) + std::abs(card[2] - ref[2]), 12);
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
            {{"op", "rect"}, {"path", "Canvas/KestrelCanvasRHS/Brake"}},            // 4
            {{"op", "rect"}, {"path", "Canvas/KestrelCanvasRHS/SteeringWheel"}},    // 5
            {{"op", "rect"}, {"path", "Canvas/CanvasHeader/LevelCount"}},           // 6
            {{"op", "rect"}, {"path", "Canvas/TimerPanel/Timer"}},                  // 7
        });
    const Json gas = a[2], swap = a[3], brake = a[4], wheel = a[5];
    ASSERT_TRUE(gas.value("reachable", false)) << gas;
    EXPECT_GT(gas["x"].get<double>(), 320) << "the right-hand layout has its pedals on the right";
    ASSERT_TRUE(wheel.value("reachable", false)) << "the steering wheel takes a finger " << wheel;
    EXPECT_LT(wheel["x"].get<double>() + wheel["w"].get<double>(), 320) << "and sits on the other side";
    Picture right(dir + "/right.png");
    ASSERT_TRUE(right.loaded());
    EXPECT_GT(right.colours(), 8u);
    EXPECT_GT(right.share(gas, green), 0.3) << "the gas pedal is drawn where it is touched";
    EXPECT_GT(right.share(brake, red), 0.3) << "the brake pedal too";
    EXPECT_GT(right.share(brake, nearWhite), 0.02) << "with its label";
    EXPECT_GT(right.share(wheel, dark), 0.15) << "the wheel's rim is drawn";
    EXPECT_GT(right.share(a[6], yellow), 0.03) << "the level number is drawn in the header";
    EXPECT_GT(right.share(a[7], nearWhite), 0.05) << "and the time";
    EXPECT_GT(right.share(Json{{"x", 240}, {"y", 140}, {"w", 160}, {"h", 90}}, red), 0.15)
        << "the player's red car is in view, in the middle of the picture";
    // The world is drawn: the middle of the frame is not the sky's plain colour alone.
    EXPECT_GT(right.share(Json{{"x", 160}, {"y", 120}, {"w", 320}, {"h", 200}},
                          [](const unsigned char* p) { return p[2] < p[0] + 25; }), 0.3)
        << "grey ground and shapes, not blue sky";
    EXPECT_GT(right.grain(), 2.0) << "the asphalt has grain and wear, not one even grey";
    EXPECT_GT(right.skyRange(), 12.0) << "the sky is a gradient, not one flat colour";

    // Reversing off the course's back edge: the fall drops towards the ground below, not
    // into empty sky.
    const auto fall = session(
        {"--automation", "--window", "640x360", "--data-dir", dir + "/fall", "--scene", "1"},
        {
            {{"op", "frames"}, {"n", 30}},
            {{"op", "drive"}, {"throttle", 1}, {"gear", -1}},
            {{"op", "seconds"}, {"s", 5.5}},
            {{"op", "screenshot"}, {"path", dir + "/fall.png"}},
        });
    Picture falling(dir + "/fall.png");
    ASSERT_TRUE(falling.loaded());
    EXPECT_LT(falling.skyBelow(), 0.3) << "below the horizon lies ground, not the sky's colour";
    EXPECT_GT(falling.colours(), 8u);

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
            // A rewarded advert covers the level: a full-screen card with its close control.
            {{"op", "call"}, {"component", "AdsManager"}, {"method", "ShowRewardAd"}},
            {{"op", "frames"}, {"n", 2}},
            {{"op", "rect"}, {"path", "AdOverlay/Close"}},                     // 8
            {{"op", "rect"}, {"path", "AdOverlay/Card/Reward/Seconds"}},       // 9
            {{"op", "rect"}, {"path", "Canvas/KestrelCanvas/Accelerator"}},    // 10
            {{"op", "screenshot"}, {"path", dir + "/advert.png"}},
        });
    EXPECT_EQ(b[1].value("hit", Json()), "Canvas/CanvasHeader/StL");
    EXPECT_EQ(b[3].value("value", Json()), true) << "the left-hand controls show after the tap";
    ASSERT_TRUE(b[4].contains("x")) << b[4];
    EXPECT_LT(b[4]["x"].get<double>(), 320) << "and have their pedals on the left";
    Picture left(dir + "/left.png");
    ASSERT_TRUE(left.loaded());
    EXPECT_GT(left.share(b[4], green), 0.3);
    EXPECT_LT(left.share(gas, green), 0.1) << "nothing green left where the right-hand gas was";

    const Json close = b[8];
    ASSERT_TRUE(close.value("reachable", false)) << close;
    EXPECT_FALSE(b[10].value("reachable", true)) << "the advert covers the pedals";
    Picture advert(dir + "/advert.png");
    ASSERT_TRUE(advert.loaded());
    EXPECT_GT(advert.share(close, red), 0.3) << "the close control is drawn where it is touched";
    EXPECT_GT(advert.share(close, nearWhite), 0.005) << "with its cross";
    EXPECT_GT(advert.share(b[9], yellow), 0.03) << "the seconds to the reward are drawn";
    EXPECT_LT(advert.share(b[4], green), 0.1) << "the level's pedals do not show through";
}

// Seen from straight above a car standing on an open floor (the spare flat level, the top view
// brought down to 7 m, the low preset's plain colours so the asphalt is one grey): on the
// side out of the sun's shadow, the road right beside the body, between the wheels, is darker
// than the road 2 m from the car's middle, because the body hides part of its sky.
TEST(ScreenPictures, TheRoadBesideACarIsDarkerThanTwoMetresOut) {
    gameprocess::ScratchFolder scratch;
    const std::string dir = scratch.path();
    session({"--automation", "--window", "640x360", "--data-dir", dir + "/data", "--scene", "45"},
            {{{"op", "quality"}, {"preset", "low"}},
             {{"op", "frames"}, {"n", 30}},
             {{"op", "call"}, {"component", "CameraView"}, {"method", "NextView"}},
             {{"op", "call"}, {"component", "CameraView"}, {"method", "NextView"}},
             {{"op", "set"}, {"component", "CameraView"}, {"field", "topHeight"}, {"value", 7}},
             {{"op", "frames"}, {"n", 90}},
             {{"op", "screenshot"}, {"path", dir + "/above.png"}}});
    Picture above(dir + "/above.png");
    ASSERT_TRUE(above.loaded());
    // The body's red between the controls at the sides; its width and the rows between its axles.
    int left = above.w, right = 0, front = above.h, back = 0;
    for (int y = above.h / 5; y < above.h * 4 / 5; ++y)
        for (int x = above.w * 3 / 10; x < above.w * 7 / 10; ++x)
            if (red(above.at(x, y))) left = std::min(left, x), right = std::max(right, x), front = std::min(front, y), back = std::max(back, y);
    ASSERT_GT(right - left, 20) << "the car is in the middle of the picture";
    ASSERT_GT(back - front, right - left);
    const int top = front + (back - front) * 2 / 5, bottom = back - (back - front) * 2 / 5;
    const double perMetre = (right - left) / 1.8;  // about the body's width
    const auto band = [&](int from, int to) {
        double sum = 0.0;
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = std::max(0, from); x < std::min(above.w, to); ++x, ++n) sum += above.at(x, y)[0] + above.at(x, y)[1] + above.at(x, y)[2];
        return n ? sum / (3.0 * n) : 0.0;
    };
    // Much further out the gear control stands over the road.
    const int near = static_cast<int>(perMetre * 0.3), out = static_cast<int>(perMetre * (2.0 - 0.9));
    EXPECT_LT(band(right + 2, right + near), band(right + out - 3, right + out + 3) - 3.0);
}

// The car's shadow seen from straight above on the open floor of the spare flat level, on the
// medium preset: from 7 m up it lies in the near shadow map and its edge is crisp (about two
// pixels from shadow to sunlit floor; one map for the whole view drew four); from 30 m up it
// lies in the far map and is still there, its edge wider in metres.
TEST(ScreenPictures, TheCarsShadowIsCrispFromNearAndStillThereFromFar) {
    gameprocess::ScratchFolder scratch;
    const std::string dir = scratch.path();
    auto above = [&](int height) -> std::vector<Json> {
        return {{{"op", "set"}, {"component", "CameraView"}, {"field", "topHeight"}, {"value", height}},
                {{"op", "frames"}, {"n", 120}},
                {{"op", "screenshot"}, {"path", dir + "/above" + std::to_string(height) + ".png"}}};
    };
    std::vector<Json> commands = {{{"op", "quality"}, {"preset", "medium"}},
                                  {{"op", "frames"}, {"n", 30}},
                                  {{"op", "call"}, {"component", "CameraView"}, {"method", "NextView"}},
                                  {{"op", "call"}, {"component", "CameraView"}, {"method", "NextView"}}};
    for (int height : {7, 30})
        for (const Json& c : above(height)) commands.push_back(c);
    session({"--automation", "--window", "640x360", "--data-dir", dir + "/data", "--scene", "45"}, commands);
    struct Edge {
        double shadow, lit, midPixels, perMetre;
    };
    // Left of the body lies its shadow: the floor's brightness (3 x 3 averaged, for the
    // asphalt's grain) in the shadow beside the body, 1.2 m out, and how many pixels a row
    // spends between the two.
    auto edgeOf = [](const Picture& p) {
        int left = p.w, right = 0, front = p.h, back = 0;
        for (int y = p.h / 5; y < p.h * 4 / 5; ++y)
            for (int x = p.w * 3 / 10; x < p.w * 7 / 10; ++x)
                if (red(p.at(x, y))) left = std::min(left, x), right = std::max(right, x), front = std::min(front, y), back = std::max(back, y);
        Edge e{0, 0, 0, (right - left) / 1.8};
        const int out = left - static_cast<int>(e.perMetre * 1.2);
        if (right - left < 8 || out < 2 || back - front < 12) return e;
        auto lum = [&p](int x, int y) {
            double sum = 0.0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) sum += p.at(x + i, y + j)[0] + p.at(x + i, y + j)[1] + p.at(x + i, y + j)[2];
            return sum / 27.0;
        };
        std::vector<double> beside;
        for (int y = front + 3; y < back - 3; ++y) beside.push_back(lum(left - 3, y)), e.lit += lum(out + 2, y);
        std::nth_element(beside.begin(), beside.begin() + static_cast<std::ptrdiff_t>(beside.size() / 2), beside.end());
        e.shadow = beside[beside.size() / 2];
        e.lit /= static_cast<double>(beside.size());
        int mid = 0;
        for (int y = front + 3; y < back - 3; ++y)
            for (int x = out + 2; x < left - 2; ++x) {
                const double v = (lum(x, y) - e.shadow) / std::max(e.lit - e.shadow, 1.0);
                if (v > 0.3 && v < 0.7) ++mid;
            }
        e.midPixels = mid / static_cast<double>(beside.size());
        return e;
    };
    Picture nearPicture(dir + "/above7.png"), farPicture(dir + "/above30.png");
    ASSERT_TRUE(nearPicture.loaded());
    ASSERT_TRUE(farPicture.loaded());
    const Edge near = edgeOf(nearPicture), far = edgeOf(farPicture);
    ASSERT_GT(near.perMetre, 20.0) << "the car is in the middle of the near picture";
    ASSERT_GT(far.perMetre, 8.0) << "and of the far one";
    EXPECT_LT(near.shadow, near.lit * 0.6) << "the car casts a shadow seen from near";
    EXPECT_LT(near.midPixels, 3.0) << "with a crisp edge";
    EXPECT_LT(far.shadow, far.lit * 0.6) << "the far map holds the car's shadow too";
    EXPECT_GT(far.midPixels / far.perMetre, near.midPixels / near.perMetre) << "its edge softer, in metres";
}

}  // namespace

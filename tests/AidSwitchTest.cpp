// The aid switches in the settings dialog: shown from the store each time the dialog opens,
// stored at once when changed, and a store from before them left as it was.
#include <string>

#include <nlohmann/json.hpp>

#include "GameProcess.h"
#include "MainMenuFixture.h"
#include "Picture.h"
#include "core/PlayerAids.h"
#include "frontend/AidSwitch.h"
#include "platform/engine/Log.h"
#include "platform/ui/Toggle.h"

namespace {

using Aid = PlayerAids::Aid;

// Both helpers find the toggles by path at each call and keep no pointer, so they can be used
// again after a second launchMenu() in the same test.
class AidSwitchTest : public MainMenuFixture {
protected:
    // The switch's object under Aids is named by the aid's store key, so one string finds both the
    // toggle and its stored value.
    pk::Toggle& toggle(Aid aid) { return *at(std::string("Canvas/SettingsDialog/Aids/") + PlayerAids::key(aid)).get<pk::Toggle>(); }
    // One character per aid in the order of PlayerAids::kAll, '1' for on. "01101" reads as guide
    // lines and replay off, the other three on.
    std::string faces() {
        std::string s;
        for (Aid aid : PlayerAids::kAll) s += toggle(aid).isOn() ? '1' : '0';
        return s;
    }
};

TEST_F(AidSwitchTest, AFirstRunShowsTheDefaultsAndStoresNoneOfThem) {
    launchMenu();
    menu().settings();
    frames(1);
    EXPECT_EQ(faces(), "11110") << "guide lines, beeps, ghost, replay on; high contrast off";
    // The faces alone can't tell a default from a stored value. A dialog that wrote back what it
    // shows would pass the check above and fail here.
    for (Aid aid : PlayerAids::kAll) EXPECT_FALSE(store->hasKey(PlayerAids::key(aid))) << PlayerAids::key(aid);
    EXPECT_TRUE(store->hasKey("HC")) << "the first-run values were written as before";
    EXPECT_EQ(store->getString("HC"), "RHS");
}

TEST_F(AidSwitchTest, EachToggleStoresItsOwnKeyAndTheDialogShowsWhatIsStored) {
    launchMenu();
    menu().settings();
    frames(1);
    toggle(Aid::GuideLines).setIsOn(false);
    toggle(Aid::HighContrast).setIsOn(true);
    // No frame runs between the changes and these reads, so the value has to reach the store
    // inside setIsOn itself.
    EXPECT_EQ(store->getInt("GuideLines"), 0);
    EXPECT_EQ(store->getInt("HighContrast"), 1);
    EXPECT_FALSE(store->hasKey("Beeps")) << "untouched switches stay unstored";
    EXPECT_FALSE(PlayerAids::isOn(Aid::GuideLines));
    EXPECT_TRUE(PlayerAids::isOn(Aid::HighContrast));

    // Another run on the same store, and a change made behind the dialog's back while it was shut.
    launchMenu();
    // Written after the launch but before the dialog opens, so a face taken from values read at
    // launch would still show the replay as on.
    store->setInt("FailReplay", 0);
    menu().settings();
    frames(1);
    // GuideLines and FailReplay are stored as 0 and HighContrast as 1. Beeps and the ghost have no
    // key and show their default, on.
    EXPECT_EQ(faces(), "01101");
    // This time the dialog is shut and opened within one run, and the last character alone may
    // change.
    toggle(Aid::HighContrast).setIsOn(false);
    menu().settingsOff();
    menu().settings();
    frames(1);
    EXPECT_EQ(faces(), "01100");
    EXPECT_EQ(store->getInt("HighContrast"), 0);
}

TEST_F(AidSwitchTest, AnUnknownAidIsLoggedAndStoresNothing) {
    launchMenu();
    auto& o = pk::create("Stray");
    auto& stray = o.add<AidSwitch>();
    // The aid is a plain string on the component, so a wrong name can't be caught before Switch
    // runs.
    stray.aid = "Turbo";
    // Cleared after the set-up, so the line looked for below must come from Switch.
    pk::Log::clear();
    stray.Switch(true);
    EXPECT_TRUE(pk::Log::contains("no aid is stored as \"Turbo\""));
    EXPECT_FALSE(store->hasKey("Turbo"));
}

// Through the game itself: a tap on the dialog's switch stores it, and the next level the
// game builds goes by it.
TEST(AidSwitchInTheGame, ATappedSwitchIsStoredAndTheLevelGoesByIt) {
    using Json = nlohmann::json;
    // The three runs share this folder and build on each other: the first finds where the switch
    // is, the second taps it, the third plays with what was stored.
    gameprocess::ScratchFolder scratch;
    const std::string data = scratch.path() + "/data", shot = scratch.path() + "/settings.png";
    // Answers come back in the order of the commands, so menu[5] answers the sixth one. Adding a
    // command in the middle shifts the indexes used below.
    auto run = [&](const std::vector<std::string>& args, const std::vector<Json>& commands, bool windowed) {
        return gameprocess::answersTo(args, commands, windowed ? kSoftwareGl : std::vector<std::string>{});
    };
    // The language is picked in this run alone, as the later ones start from the same data folder.
    const auto menu = run({"--automation", "--window", "640x360", "--data-dir", data, "--scene", "MainMenu"},
                          {{{"op", "frames"}, {"n", 5}},
                           {{"op", "press"}, {"path", "Canvas/LanguageSelection/English"}},
                           {{"op", "press"}, {"path", "Canvas/Body/SettingsButton"}},
                           {{"op", "frames"}, {"n", 5}},
                           {{"op", "settings"}},                                                // 4
                           {{"op", "rect"}, {"path", "Canvas/SettingsDialog/Aids/GuideLines"}},  // 5
                           {{"op", "screenshot"}, {"path", shot}}},
                          true);
    // Asserted, as the rectangle in this answer is used for the picture and for the tap.
    ASSERT_TRUE(menu[5].value("reachable", false)) << menu[5];
    EXPECT_FALSE(menu[4]["values"].contains("GuideLines")) << "a first run stores no aid switch";
    const Json r = menu[5];
    const Picture face(shot);
    ASSERT_TRUE(face.loaded());
    // A pixel counts as green when its second byte beats the first by more than 40 and the third
    // by more than 30: 60, 160, 80 counts, an even grey does not. More than 4% of the switch's
    // rectangle must pass.
    EXPECT_GT(face.share(r, [](const unsigned char* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 30; }), 0.04)
        << "the switch is drawn on (green) where it is tapped";

    // Same window size as before, so the rectangle measured in the first run still fits. The tap
    // goes to its centre: x 400 and w 40 give 420.
    const auto tapped = run({"--automation", "--window", "640x360", "--data-dir", data, "--scene", "MainMenu"},
                            {{{"op", "frames"}, {"n", 5}},
                             {{"op", "press"}, {"path", "Canvas/Body/SettingsButton"}},
                             {{"op", "frames"}, {"n", 5}},
                             {{"op", "tap"}, {"x", r["x"].get<double>() + r["w"].get<double>() / 2},
                              {"y", r["y"].get<double>() + r["h"].get<double>() / 2}},  // 3
                             {{"op", "settings"}}},                                      // 4
                            true);
    EXPECT_EQ(tapped[3].value("hit", Json()), "Canvas/SettingsDialog/Aids/GuideLines");
    // The fallback of -1 keeps a missing key from passing as a stored 0.
    EXPECT_EQ(tapped[4]["values"].value("GuideLines", -1), 0);

    // Reverse gear is the state in which the lines would be drawn, so a false answer here comes
    // from the stored switch and not from standing still.
    const auto level = run({"--headless", "--automation", "--data-dir", data, "--scene", "17"},
                           {{{"op", "frames"}, {"n", 5}},
                            {{"op", "drive"}, {"gear", -1}, {"brake", 1}},
                            {{"op", "frames"}, {"n", 30}},
                            {{"op", "call"}, {"component", "GuideLines"}, {"method", "shown"}}},
                           false);
    // The fallback is a null Json, which is not equal to false, so a call without a value fails
    // the test.
    EXPECT_EQ(level[3].value("value", Json()), false) << "switched off, reversing shows no lines";
}

}  // namespace

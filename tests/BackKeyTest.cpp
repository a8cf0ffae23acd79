// The device back key (escape) on every screen, each press and release inside one frame
// through the driver: dialogs close as their own close or No does, panels step back as the
// header's back does, a full-screen advert has it until its close shows, and in a level the
// level flow's own rule stands.
#include <functional>
#include <map>
#include <vector>

#include "DriverPlayFixture.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "services/AdsManager.h"

namespace {

using pk::ads::AdNetwork;
using pk::ads::Format;

constexpr double kDay = 24 * 3600.0;

class BackKeyTest : public DriverPlayFixture {
protected:
    // A quick press of the back key, then a frame that sees it let go.
    void back() {
        tap("escape");
        frames(1);
    }
    int coins() { return store->getInt("Coins"); }
    // Which of the menu's panels and dialogs are up.
    std::map<std::string, bool> panels() {
        std::map<std::string, bool> up;
        for (const char* p : {"Body", "CarsList", "ShowRoom", "CarUi", "LevelUI", "PLevels", "ExitPannel",
                              "SettingsDialog", "SettingsDialog/ControlsView", "DailyRewardPannel"})
            up[p] = shown(std::string("Canvas/") + p);
        return up;
    }
    void interstitialUp() {
        ASSERT_TRUE(AdsManager::Instance->IsInterstitialLoaded());
        AdsManager::Instance->ShowInterstitial();
        frames(1);
        ASSERT_TRUE(AdNetwork::showing().has_value());
    }
};

TEST_F(BackKeyTest, OnTheFrontPageItAsksToQuitAndOnTheQuestionItSaysNo) {
    menu();
    back();
    EXPECT_TRUE(shown("Canvas/ExitPannel"));
    frames(30);
    EXPECT_TRUE(shown("Canvas/ExitPannel")) << "once per press";
    back();
    EXPECT_FALSE(shown("Canvas/ExitPannel"));
    EXPECT_TRUE(shown("Canvas/Body"));

    // Held: one answer on the press, none while it stays down.
    hold("escape", true);
    frames(20);
    EXPECT_TRUE(shown("Canvas/ExitPannel"));
    hold("escape", false);
    frames(1);
    EXPECT_TRUE(shown("Canvas/ExitPannel"));
}

TEST_F(BackKeyTest, ADialogClosesAsItsOwnCloseDoes) {
    menu();
    press("Canvas/Body/SettingsButton");
    frames(1);
    press("Canvas/SettingsDialog/ControlsAndView");
    frames(1);
    ASSERT_TRUE(shown("Canvas/SettingsDialog/ControlsView"));
    back();
    EXPECT_FALSE(shown("Canvas/SettingsDialog/ControlsView")) << "the second page steps back to the first";
    EXPECT_TRUE(shown("Canvas/SettingsDialog"));
    back();
    EXPECT_FALSE(shown("Canvas/SettingsDialog"));
    EXPECT_FALSE(shown("Canvas/ExitPannel")) << "one press, one step";
}

TEST_F(BackKeyTest, TheOpenLanguageListClosesWithoutAPick) {
    menu();
    press("Canvas/Body/SettingsButton");
    frames(1);
    pk::Dropdown& list = *engine->findPath("Canvas/SettingsDialog/LangDropDown")->get<pk::Dropdown>();
    list.show();  // as a tap on it opens it
    const int chosen = list.value();
    back();
    EXPECT_FALSE(list.expanded());
    EXPECT_EQ(list.value(), chosen);
    EXPECT_TRUE(shown("Canvas/SettingsDialog")) << "one press, one step";
    back();
    EXPECT_FALSE(shown("Canvas/SettingsDialog"));
}

TEST_F(BackKeyTest, TheDailyRewardTakesThePlainClaim) {
    menu();
    pk::Clock::advance(kDay);
    engine->loadScene("MainMenu");
    frames(2);
    ASSERT_TRUE(shown("Canvas/DailyRewardPannel"));
    const int before = coins();
    back();
    EXPECT_FALSE(shown("Canvas/DailyRewardPannel"));
    EXPECT_EQ(coins(), before + 10) << "the offer's coins are not thrown away";
    EXPECT_FALSE(shown("Canvas/ExitPannel"));
}

TEST_F(BackKeyTest, APanelStepsBackAsTheHeadersBackDoes) {
    const std::vector<std::string> toCars = {"Canvas/Body/Pages/ParkingLotPage/Play"};
    const std::vector<std::string> toShowroom = {toCars[0], "Canvas/CarsList/Entries/Car1"};
    const std::vector<std::string> toLevels = {toShowroom[0], toShowroom[1], "Canvas/ShowroomUI/PlayButton"};
    for (const auto& route : {toCars, toShowroom, toLevels}) {
        SCOPED_TRACE(route.back());
        std::map<std::string, bool> before, after[2];
        for (int way = 0; way < 2; ++way) {
            menu();
            for (const auto& p : route) {
                press(p);
                seconds(1);
            }
            before = panels();
            if (way == 0)
                back();
            else
                press("Canvas/Header/BackButton");
            seconds(1);
            after[way] = panels();
        }
        EXPECT_NE(after[0], before) << "a step back was taken";
        EXPECT_EQ(after[0], after[1]);
    }
}

TEST_F(BackKeyTest, APressFromTheSceneBeforeIsNotAnswered) {
    play(2);
    hold("escape", true);
    frames(3);
    ASSERT_EQ(engine->activeSceneName(), "MainMenu") << "held in a level: straight to the menu";
    frames(30);
    EXPECT_FALSE(shown("Canvas/ExitPannel")) << "the menu does not take the level's press";
    hold("escape", false);
    frames(1);
    back();
    EXPECT_TRUE(shown("Canvas/ExitPannel"));
}

TEST_F(BackKeyTest, TheLanguageToPickWaitsForItsAnswer) {
    languageChosen = false;
    menu();
    ASSERT_TRUE(shown("Canvas/LanguageSelection"));
    back();
    EXPECT_TRUE(shown("Canvas/LanguageSelection"));
    EXPECT_FALSE(shown("Canvas/ExitPannel"));
}

TEST_F(BackKeyTest, AFullScreenAdvertHasTheKeyAndClosesOnceItsCloseShows) {
    menu();
    interstitialUp();
    pk::Button* close = engine->findPath("AdOverlay/Close")->get<pk::Button>();
    close->interactable = false;  // not shown yet
    back();
    EXPECT_TRUE(AdNetwork::showing().has_value()) << "nothing until the close shows";
    EXPECT_FALSE(shown("Canvas/ExitPannel")) << "nor does the menu under it answer";
    close->interactable = true;
    back();
    EXPECT_FALSE(AdNetwork::showing().has_value());
    EXPECT_FALSE(shown("Canvas/ExitPannel"));
}

TEST_F(BackKeyTest, InALevelAnAdvertClosesAndTheLevelStays) {
    play(2);
    interstitialUp();
    // Held over the close: the press was the advert's, so the level does not leave with it.
    hold("escape", true);
    frames(10);
    EXPECT_FALSE(AdNetwork::showing().has_value());
    EXPECT_EQ(engine->activeSceneIndex(), 2);
    hold("escape", false);
    frames(1);
    back();
    frames(1);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu") << "then the level's own rule";
}

}  // namespace

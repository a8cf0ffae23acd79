// The main menu controller: the services it makes, how it reopens after a level, the header,
// the back action in every panel state, the launches and their shared target.
#include "platform/localization/LocalizationSettings.h"
#include <functional>
#include <string>
#include <vector>

#include "MainMenuFixture.h"
#include "frontend/LoadingScreen.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/ResultScreensRig.h"

namespace {

// Runs the main menu scene and drives it through its controller. A test launches the menu, puts
// progress into the settings or straight into DataManager's fields, calls the method behind a
// button, and then reads panels, animator triggers, settings or the active scene. Values written
// to the settings reach the cached fields through updateVariables(), so that call stands between
// the write and the press. Loads are delayed or take effect in a later frame, so the scene is
// checked after frames() or seconds().
class MenuTest : public MainMenuFixture {
public:
    std::string text(const pk::Ref<pk::Text>& t) { return t ? t->text() : "<none>"; }
    std::string loadingText() { return text(menu().LevelLoading->get<LoadingScreen>()->TargetsText); }
    int scene() { return engine->activeSceneIndex(); }
};

TEST_F(MenuTest, FirstLaunchMakesTheServicesInOrderAndRunsTheGuide) {
    launchMenu();
    ASSERT_TRUE(AdsManager::Instance && DataManager::Instance && AudioManager::Instance);
    // Components are registered in the order they were made.
    std::vector<std::string> order;
    for (pk::Component* c : engine->all<pk::Component>(true)) {
        // Components of other types match none of the three casts and are passed over. A service
        // made twice would be listed twice, so the exact comparison below checks the number as
        // well as the order.
        if (dynamic_cast<AdsManager*>(c)) order.push_back("ads");
        if (dynamic_cast<DataManager*>(c)) order.push_back("data");
        if (dynamic_cast<AudioManager*>(c)) order.push_back("sound");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"ads", "data", "sound"}));
    // The progress store found the menu controller while writing the first-run values.
    EXPECT_TRUE(menu().onboarding);
    EXPECT_TRUE(menu().OnBoardingAnim->enabled());
    EXPECT_FALSE(active("Canvas/ExitPannel"));
    EXPECT_FALSE(active("Canvas/DailyRewardPannel"));

    // The pointer is held across two frames so that an update sees it down. No frame runs between
    // the release and the check, so the trigger has to come from the press itself.
    pk::Input::setPointer(true);
    frames(2);
    pk::Input::setPointer(false);
    EXPECT_TRUE(fired(*menu().OnBoardingAnim, "PlayBtn"));

    // The second launch finds the values the first one stored, so it no longer counts as a first
    // run.
    launchMenu();
    EXPECT_FALSE(menu().onboarding);
    EXPECT_FALSE(menu().OnBoardingAnim->enabled());
}

TEST_F(MenuTest, OnlyMissingServicesAreMadeAgain) {
    launchMenu();
    // Plain pointers are enough here, since they are only compared after the reload to prove that
    // the same ads and sound objects are still in place.
    AdsManager* ads = AdsManager::Instance.get();
    AudioManager* sound = AudioManager::Instance.get();
    DataManager* data = DataManager::Instance.get();
    engine->destroy(data->object());  // the result screen's way back
    reloadMenu();
    ASSERT_TRUE(DataManager::Instance);
    EXPECT_EQ(AdsManager::Instance.get(), ads);
    EXPECT_EQ(AudioManager::Instance.get(), sound);
    // Instance alone would not reveal a second store made beside the first, so the live components
    // are counted too.
    EXPECT_EQ(engine->all<DataManager>(true).size(), 1u);
}

TEST_F(MenuTest, StartShowsProgressAndReopensWhereThePlayerLeft) {
    launchMenu();
    pk::settings().setInt("HL", 7);
    pk::settings().setInt("PL", 3);
    data().updateVariables();

    struct Case {
        const char* name;
        // levelnumber marks the level the player came back from, and practice says which list it
        // belongs to: 5 reopens the main list, 35 with practice set reopens the practice list, and
        // 48 or 0 stays on the front page.
        int levelnumber;
        bool practice;
        const char* trigger;  // nullptr: the front page
    };
    const Case cases[] = {
        {"main level", 5, false, "Level"},
        {"practice level", 35, true, "Plevels"},
        {"build index 48", 48, false, nullptr},
        {"no marker", 0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data().levelnumber = c.levelnumber;
        data().practice = c.practice;
        reloadMenu();
        // The controller uses up the marker as it opens, so a later reload does not jump to a list
        // again.
        EXPECT_EQ(data().levelnumber, 0);
        const pk::Animator& anim = *menu().canvasAnim;
        // With a null trigger the right side is false in both checks, so neither list may open;
        // otherwise exactly the named one must.
        EXPECT_EQ(fired(anim, "Level"), c.trigger && std::string(c.trigger) == "Level");
        EXPECT_EQ(fired(anim, "Plevels"), c.trigger && std::string(c.trigger) == "Plevels");
        EXPECT_FALSE(data().city);
    }
    EXPECT_EQ(text(menu().levels), "7");
    EXPECT_EQ(text(menu().SYlevels), "7/30");
    EXPECT_EQ(text(menu().SY2levels), "7/30");
    EXPECT_EQ(text(menu().PLlevels), "3/12");
    EXPECT_EQ(text(menu().PL2levels), "3/12");

    // The new-car offer: straight to the car list on the path the player was on.
    data().practice = true;
    data().NewCarUnlocked();
    frames(2);
    EXPECT_TRUE(fired(*menu().canvasAnim, "CarsList"));
    EXPECT_TRUE(data().practice);
}

TEST_F(MenuTest, HeaderFollowsTheFrontPageAndTheCoins) {
    launchMenu();
    pk::settings().setInt("Coins", 1234);
    data().updateVariables();
    // The header is brought up to date while frames run, so each change needs one frame before it
    // is read.
    frames(1);
    EXPECT_EQ(text(menu().coins), "1234");
    EXPECT_FALSE(active("Canvas/Header/HomeButton"));
    EXPECT_EQ(menu().headerback->sprite(), menu().exitS);
    // Hiding the front page is enough to switch the header: the home button appears and the exit
    // sprite gives way to the back sprite.
    menu().body->setActive(false);
    frames(1);
    EXPECT_TRUE(active("Canvas/Header/HomeButton"));
    EXPECT_EQ(menu().headerback->sprite(), menu().BackS);
}

TEST_F(MenuTest, BackStepsOutOfEachPanelInOrder) {
    launchMenu();
    // Panels shown when exit() is pressed; the first listed that is active decides.
    struct Case {
        const char* name;
        // Pointers to members let the table name panels without holding any object; they are
        // applied to the live controller in the loop.
        std::vector<pk::Ref<pk::SceneObject> UIController::*> shown;
        const char* trigger;
        std::function<void(MenuTest&)> check;
    };
    using U = UIController;
    // Several rows show a lower-ranked panel beside the deciding one, to pin the order of the
    // checks. With body and carsList both shown, exit() must act as on the front page and not step
    // back from the car list.
    const std::vector<Case> cases = {
        {"front page", {&U::body, &U::carsList}, nullptr,
         [](MenuTest& t) {
             EXPECT_TRUE(t.active("Canvas/ExitPannel"));
             auto events = pk::analytics::Service::instance().events();
             ASSERT_EQ(events.size(), 1u);
             EXPECT_EQ(events[0].name, pk::analytics::kEventAppOpen);
             EXPECT_EQ(std::get<std::string>(events[0].parameter(pk::analytics::kParameterContent)->value), "Game Exit");
             EXPECT_EQ(std::get<std::int64_t>(events[0].parameter(pk::analytics::kParameterLevel)->value), 0);
         }},
        {"car list", {&U::carsList, &U::showRoom, &U::ShowroomUI}, "Body",
         [](MenuTest& t) {
             EXPECT_TRUE(t.menu().body->activeSelf());
             EXPECT_FALSE(t.menu().carsList->activeSelf());
             EXPECT_FALSE(t.menu().showRoom->activeSelf());
             EXPECT_FALSE(t.data().city);
         }},
        {"showroom", {&U::showRoom, &U::CarUi}, "BTCarMenu",
         [](MenuTest& t) {
             EXPECT_FALSE(t.menu().showRoom->activeSelf());
             EXPECT_TRUE(t.menu().CarUi->activeSelf());
         }},
        {"car selection", {&U::CarUi, &U::levelUI}, "CarsList",
         [](MenuTest& t) { EXPECT_FALSE(t.menu().levelUI->activeSelf()); }},
        {"main list", {&U::levelUI}, "BTCarMenu", [](MenuTest& t) { EXPECT_FALSE(t.menu().levelUI->activeSelf()); }},
        {"practice list", {&U::PLevels}, "BTCarMenu",
         [](MenuTest& t) {
             EXPECT_FALSE(t.menu().PLevels->activeSelf());
             EXPECT_TRUE(t.data().practice);  // the path is kept
         }},
        {"nothing", {}, "CarSelection", [](MenuTest& t) { EXPECT_TRUE(t.menu().CarUi->activeSelf()); }},
    };
    const std::vector<pk::Ref<pk::SceneObject> U::*> panels = {&U::body, &U::carsList, &U::showRoom,
                                                                &U::ShowroomUI, &U::CarUi, &U::levelUI,
                                                                &U::PLevels, &U::exitPannel};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The front page row expects exactly one event, so whatever was logged before this case is
        // dropped.
        pk::analytics::Service::instance().reset();
        // Everything is hidden first, the quit question included, because the front page row
        // leaves it open and the later rows require it closed.
        for (auto p : panels) (menu().*p)->setActive(false);
        // The path first: a list builds for the path current when it is shown.
        data().practice = std::string(c.name) == "practice list";
        for (auto p : c.shown) (menu().*p)->setActive(true);
        // Set to true so that the car list row can see exit() clear it; a flag that was already
        // false would prove nothing.
        data().city = true;
        // Triggers left from showing the panels or from an earlier row would satisfy fired() or
        // break the check for an empty history.
        menu().canvasAnim->clearHistory();
        menu().exit();
        c.check(*this);
        if (c.trigger) {
            EXPECT_TRUE(fired(*menu().canvasAnim, c.trigger));
        } else {
            EXPECT_TRUE(menu().canvasAnim->history().empty());
        }
        if (std::string(c.name) != "front page") {
            EXPECT_FALSE(menu().exitPannel->activeSelf());
        }
    }
}

TEST_F(MenuTest, QuitConfirmation) {
    launchMenu();
    menu().exit();
    ASSERT_TRUE(active("Canvas/ExitPannel"));
    // No is answered first, while the quit flag is still clear, so the test can tell closing the
    // question from leaving the program.
    menu().ExitNo();
    EXPECT_FALSE(active("Canvas/ExitPannel"));
    EXPECT_FALSE(pk::Application::quitRequested());
    menu().exit();
    menu().ExitYes();
    EXPECT_TRUE(pk::Application::quitRequested());
}

TEST_F(MenuTest, LaunchesWaitTwoSecondsBehindTheLoadingPanel) {
    struct Case {
        const char* name;
        int hl, pl;
        bool practice;
        std::function<void(UIController&)> press;
        int scene;
        std::string text;
    };
    const auto& targets = scenes::loadingTargets();
    // A main level's number is both its scene and its text entry, while practice level n is scene
    // 31 + n, so PL 3 gives 34. PlayCity breaks the pattern: it loads scene 48 but shows text
    // entry 49.
    const Case cases[] = {
        {"PlayGame, main path", 5, 3, false, [](UIController& m) { m.PlayGame(); }, 5, targets[5]},
        {"PlayGame, practice path", 5, 3, true, [](UIController& m) { m.PlayGame(); }, 34, LoadingScreen::kPracticeText},
        // Twelve practice levels unlocked: the main path's level, under the practice text.
        {"PlayGame, practice path, all unlocked", 5, 12, true, [](UIController& m) { m.PlayGame(); }, 5,
         LoadingScreen::kPracticeText},
        {"LoadLevel", 5, 3, false, [](UIController& m) { m.LoadLevel(9); }, 9, targets[9]},
        {"LoadLevel, practice button", 5, 3, true, [](UIController& m) { m.LoadLevel(37); }, 37,
         LoadingScreen::kPracticeText},
        {"PlayCity", 5, 3, false, [](UIController& m) { m.PlayCity(); }, 48, targets[49]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended inside a level, so each one starts again from a newly launched
        // menu.
        launchMenu();
        pk::settings().setInt("HL", c.hl);
        pk::settings().setInt("PL", c.pl);
        data().updateVariables();
        data().practice = c.practice;
        c.press(menu());
        EXPECT_TRUE(active("Canvas/LevelLoading"));
        // The targets are keys of the text tables, shown in the language of the moment.
        EXPECT_EQ(loadingText(), pk::loc::LocalizationSettings::current().text(c.text));
        // 1.9 s falls just short of the two-second wait; the further 0.5 s brings the total to 2.4
        // s, which leaves time for the load to finish.
        seconds(1.9);
        EXPECT_EQ(scene(), kMainMenu);
        seconds(0.5);
        EXPECT_EQ(scene(), c.scene);
        EXPECT_EQ(data().practice, c.practice);  // the choice of level leaves the path alone
    }
}

TEST_F(MenuTest, RaceAndHomeLoadAtOnce) {
    launchMenu();
    menu().levelGo = 5;  // a fresh controller starts at 0
    // The reload is seen through levelGo: the 5 belonged to the old controller, and reading 0
    // shows that a new one has taken its place.
    menu().Home();
    frames(1);
    EXPECT_EQ(scene(), kMainMenu);
    EXPECT_EQ(menu().levelGo, 0);
    EXPECT_FALSE(active("Canvas/LevelLoading"));

    menu().playRace();
    frames(1);
    EXPECT_EQ(scene(), UIController::kRaceScene);
}

TEST_F(MenuTest, ASecondLevelPressDuringTheWaitRetargetsTheWaitingLoad) {
    launchMenu();
    menu().LoadLevel(7);
    seconds(1.0);
    // The second press comes at 1.0 s, so a wait of its own would end at 3.0 s. Finding scene 9
    // soon after 2.2 s shows that the first wait did the loading and read levelGo only when it
    // ended.
    menu().LoadLevel(9);
    EXPECT_EQ(menu().levelGo, 9);
    seconds(1.2);  // the first wait is over: it loads what levelGo says now
    frames(5);
    EXPECT_EQ(scene(), 9);
}

TEST_F(MenuTest, PathsAndUnlocks) {
    launchMenu();
    pk::settings().setInt("UnlC", 3);
    pk::settings().setInt("SC", 0);
    data().updateVariables();

    data().practice = false;
    menu().showLevelUi();
    EXPECT_EQ(pk::settings().getInt("SC"), 0);  // the main path keeps the chosen car
    menu().showPracLevelUi();
    EXPECT_TRUE(data().practice);
    // Coming from the practice path, the main path picks the newest unlocked car. Cars count from
    // 0, so UnlC 3 gives SC 2, and the cached selectedcar must follow.
    menu().showLevelUi();
    EXPECT_FALSE(data().practice);
    EXPECT_EQ(pk::settings().getInt("SC"), 2);
    EXPECT_EQ(data().selectedcar, 2);

    menu().cityButton();
    EXPECT_TRUE(data().city);
    EXPECT_FALSE(data().practice);
    // With city set, this button starts the city behind the loading panel instead of opening a
    // level list.
    menu().NextButtonShowLevelUI();
    EXPECT_TRUE(active("Canvas/LevelLoading"));
    seconds(2.5);
    EXPECT_EQ(engine->activeSceneName(), "Mycity");

    // The city scene is active by now, so the menu has to be launched again before the unlock
    // buttons can be pressed.
    launchMenu();
    menu().UnlockaLLLA();
    EXPECT_EQ(data().hieghestUnlockedLevel, 30);
    EXPECT_EQ(data().practiceLevels, 12);
    menu().UnlockaLLcARA();
    EXPECT_EQ(pk::settings().getInt("UnlC"), 4);
    // Without the city choice the same button opens the main list, and it also records OnB as 1.
    menu().NextButtonShowLevelUI();
    EXPECT_EQ(pk::settings().getInt("OnB"), 1);
    EXPECT_TRUE(fired(*menu().canvasAnim, "Level"));
}

}  // namespace

// The menu canvas's panel changes: each trigger reaches its CanvasAnim handler through the
// animator, the showroom comes back after a car change and after backing out of a level
// list, the mode pages, the city lock and the tutorial overlay.
#include <string>
#include <vector>

#include "MenuPanelsFixture.h"
#include "frontend/CityMenu.h"
#include "garage/MainMenuSlider.h"
#include "garage/SlideView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace {

// Drives the menu canvas through its animator and checks which panels, events and stored values
// result. A trigger or a menu call starts a change, frames() or settle() lets the clips run, and
// then the panel flags, the animator's history or data() are read. expectShown compares all six
// flags, so a panel left open fails the test as much as one that did not open. The history keeps
// growing until clearHistory, so the counts only mean something measured from the last clearing.
class CanvasAnimTest : public MenuPanelsFixture {
protected:
    // Filled by position in the tables below, so {false, false, false, false, true, true} means
    // ShowroomUI and showRoom alone. Reordering the fields would silently change the meaning of
    // the expected rows.
    struct Shown {
        bool body, levelUI, PLevels, carsList, ShowroomUI, showRoom;
    };
    Shown shown() {
        return {panels.body->activeSelf(),     panels.levelUI->activeSelf(),    panels.PLevels->activeSelf(),
                panels.carsList->activeSelf(), panels.ShowroomUI->activeSelf(), panels.showRoom->activeSelf()};
    }
    // EXPECT rather than ASSERT, so one wrong change reports each panel that differs. `where`
    // tells several calls within one test apart.
    void expectShown(const Shown& want, const std::string& where) {
        const Shown got = shown();
        EXPECT_EQ(got.body, want.body) << where << ": body";
        EXPECT_EQ(got.levelUI, want.levelUI) << where << ": levelUI";
        EXPECT_EQ(got.PLevels, want.PLevels) << where << ": PLevels";
        EXPECT_EQ(got.carsList, want.carsList) << where << ": carsList";
        EXPECT_EQ(got.ShowroomUI, want.ShowroomUI) << where << ": ShowroomUI";
        EXPECT_EQ(got.showRoom, want.showRoom) << where << ": showRoom";
    }
    // A failing ASSERT returns from this helper only; the calling test carries on with its own
    // checks.
    void openShowroom() {
        canvas().setTrigger("CarSelection");
        settle();
        ASSERT_TRUE(panels.showRoom->activeSelf());
        ASSERT_TRUE(panels.ShowroomUI->activeSelf());
    }
};

TEST_F(CanvasAnimTest, EachTriggerReachesItsHandlerAndShowsItsPanels) {
    struct Case {
        const char* trigger;
        // Event names in the order they must fire, without the "event:" prefix. An empty list
        // means that no handler may run.
        std::vector<const char*> handlers;
        Shown after;
    };
    // The "Body" row ends on the same panels it starts from, so its real check is the empty event
    // list.
    const Case cases[] = {
        {"Level", {"LevelMenu"}, {false, true, false, false, false, false}},
        {"Plevels", {"Practice"}, {false, false, true, false, false, false}},
        {"CarsList", {"CarsList"}, {false, false, false, true, false, false}},
        {"CarSelection", {"CarSelectionMenu", "sshowRoom"}, {false, false, false, false, true, true}},
        {"Body", {}, {true, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        // Back on the front page, as the menu opens.
        for (auto p : {panels.levelUI, panels.PLevels, panels.carsList, panels.ShowroomUI, panels.showRoom}) p->setActive(false);
        panels.body->setActive(true);
        // Cleared after the reset and right before the trigger, so events of the previous case
        // stay out of the comparison.
        canvas().clearHistory();

        canvas().setTrigger(c.trigger);
        // Two frames are too short for the clip to end, so the front page must still be alone: the
        // panels change through the clip's events, not when the trigger is set.
        frames(2);
        expectShown({true, false, false, false, false, false}, std::string(c.trigger) + " before its clip ends");
        settle();
        expectShown(c.after, c.trigger);
        // Keeps the "event:" entries in order and skips the others, such as "trigger:" and
        // "state:". substr(6) cuts the prefix, so "event:LevelMenu" becomes "LevelMenu".
        std::vector<std::string> events;
        for (const auto& h : canvas().history())
            if (h.rfind("event:", 0) == 0) events.push_back(h.substr(6));
        // Both sides are strings, so the text is compared and not the addresses of the literals.
        EXPECT_EQ(events, std::vector<std::string>(c.handlers.begin(), c.handlers.end()));
    }
}

TEST_F(CanvasAnimTest, ShowroomComesBackAfterACarChange) {
    setOwned(2);
    data().selectedCarInShowroom = 0;
    openShowroom();
    // Opening the showroom already fired sshowRoom once; without this the counts of 1 below would
    // also include the opening.
    canvas().clearHistory();

    canvasAnim().NextCarAnim(true);
    frames(20);  // mid-clip: the car is not changed yet
    EXPECT_EQ(data().selectedCarInShowroom, 0);
    settle();
    EXPECT_EQ(data().selectedCarInShowroom, 1);
    EXPECT_TRUE(panels.showRoom->activeSelf()) << "the clip after the change shows the showroom again";
    EXPECT_TRUE(panels.ShowroomUI->activeSelf());
    EXPECT_EQ(count(canvas(), "event:NextChangeCar"), 1);
    EXPECT_EQ(count(canvas(), "event:sshowRoom"), 1);
    EXPECT_EQ(count(canvas(), "state:ShowRoom"), 1);

    // The way back, from car 1 to car 0. The counts are not repeated here because the history now
    // covers both changes.
    canvasAnim().NextCarAnim(false);
    settle();
    EXPECT_EQ(data().selectedCarInShowroom, 0);
    EXPECT_TRUE(panels.showRoom->activeSelf());
    EXPECT_EQ(pk::settings().getInt("SC"), 0) << "the car on show may be driven, so it is selected";
}

TEST_F(CanvasAnimTest, BackFromALevelListBringsTheShowroomBack) {
    // Both rounds share one menu, so the second starts from the showroom that the first round's
    // back action left open.
    for (const bool practice : {false, true}) {
        SCOPED_TRACE(practice ? "practice list" : "main list");
        openShowroom();
        // The showroom's next button: on to the path's level list.
        if (practice) menu->showPracLevelUi(); else menu->showLevelUi();
        settle();
        ASSERT_TRUE((practice ? panels.PLevels : panels.levelUI)->activeSelf());

        menu->exit();  // hides every selection panel and fires "BTCarMenu"
        // Read before any frame runs. The panels found open after settle() must therefore have
        // been switched on by the animation.
        EXPECT_FALSE(panels.showRoom->activeSelf());
        settle();
        expectShown({false, false, false, false, true, true}, "after the back action");
        // The test never writes this flag itself: it comes from the menu call that opened the list
        // and must outlive the back action.
        EXPECT_EQ(data().practice, practice);
    }
}

TEST_F(CanvasAnimTest, BackFromTheShowroomGoesToTheCarListThenTheFrontPage) {
    openShowroom();
    menu->exit();
    settle();
    expectShown({false, false, false, true, false, false}, "back from the showroom");
    menu->exit();
    settle();
    expectShown({true, false, false, false, false, false}, "back from the car list");
}

TEST_F(CanvasAnimTest, CarsListAfterACarPurchaseReturnOpensTheFirstCarNotOwned) {
    // Cars 0 and 1 are owned, which makes index 2 the first one not owned.
    setOwned(2);
    data().BackForCarBuy = true;
    // A level number other than 0 would bring in the separate forward to a level list, tested
    // below.
    data().levelnumber = 0;
    data().selectedCarInShowroom = 0;
    canvas().setTrigger("CarsList");
    settle();
    EXPECT_EQ(data().selectedCarInShowroom, 2);
    EXPECT_FALSE(data().BackForCarBuy);
    EXPECT_TRUE(panels.showRoom->activeSelf()) << "forwarded to the showroom";
    EXPECT_TRUE(panels.ShowroomUI->activeSelf());
    EXPECT_EQ(count(canvas(), "event:CarsList"), 1) << "no second forward";
}

TEST_F(CanvasAnimTest, ReturnFromALevelForwardsOnceToThatPathsList) {
    struct Case {
        bool practice;
        const char* trigger;
    };
    for (const Case c : {Case{false, "Level"}, Case{true, "Plevels"}}) {
        SCOPED_TRACE(c.trigger);
        canvas().clearHistory();
        data().practice = c.practice;
        // Opening the showroom with this number set forwards to a level list. The handler puts it
        // back to 0, which is why the second opening below stays put.
        data().levelnumber = 5;
        canvas().setTrigger("CarSelection");
        settle();
        EXPECT_EQ(data().levelnumber, 0);
        EXPECT_EQ(count(canvas(), std::string("trigger:") + c.trigger), 1);
        EXPECT_TRUE((c.practice ? panels.PLevels : panels.levelUI)->activeSelf());
        canvas().setTrigger("CarSelection");  // an ordinary opening no longer forwards
        settle();
        // The history was not cleared between the two openings, so a second forward would make
        // this 2.
        EXPECT_EQ(count(canvas(), std::string("trigger:") + c.trigger), 1);
    }
}

TEST_F(CanvasAnimTest, ModePageSwitchLeavesExactlyThatPageAndClearsTheBools) {
    // The carousel would ask for its own card's page back; this is the handlers' half alone.
    panels.carousel->setEnabled(false);
    auto& slider = *panels.slider;
    slider.changeMenu(1);
    // Set by hand so that the handler has a bool to clear; otherwise the check below could pass
    // without any clearing.
    canvas().setBool("2", true);
    canvas().setTrigger("Citymenu");
    settle();
    EXPECT_EQ(count(canvas(), "event:City"), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panels.menus[i]->activeSelf(), i == 2) << "page " << i;
        EXPECT_EQ(panels.Texts[i]->activeSelf(), i == 2) << "title " << i;
        EXPECT_FALSE(canvas().getBool(std::to_string(i))) << "bool " << i;
    }
    std::size_t cursor = 0;
    // Moves the cursor past the lines already logged and drops them, so the next call returns only
    // what changeMenu(3) logs.
    pk::Log::since(cursor);
    // The pages are 0 to 2, so 3 is the first index past the end.
    slider.changeMenu(3);
    bool logged = false;
    for (const auto& line : pk::Log::since(cursor)) logged |= line.level == pk::Log::Level::Error;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(panels.menus[2]->activeSelf()) << "a page that does not exist changes nothing";
}

TEST_F(CanvasAnimTest, CityOpensOnceTheLastMainLevelIsUnlocked) {
    auto& city = *panels.cityMenu;
    const int M = data().Maximumlevels;
    struct Case {
        int highest;
        bool open;
    };
    for (const Case c : {Case{M - 1, false}, Case{M, true}}) {
        SCOPED_TRACE(c.highest);
        // Taken before the page opens, because the locked case must leave whatever colour was
        // there.
        const pk::Color before = city.Bg->color();
        // Must be written before changeMenu(2), since the check runs as the page is activated.
        data().hieghestUnlockedLevel = c.highest;
        panels.slider->changeMenu(2);  // the page's activation runs the check
        EXPECT_EQ(city.PlayButton->interactable, c.open);
        EXPECT_EQ(city.TextField->activeSelf(), !c.open);
        EXPECT_EQ(city.Bg->color(), c.open ? pk::Color::white() : before);
        // Leaves the page, so that the next case activates it again and the check runs anew.
        panels.slider->changeMenu(0);
    }
}

TEST_F(CanvasAnimTest, TutorialShowsOnlyTheArrowTheOverlayPointsAt) {
    menu->onboarding = true;
    auto& tutorial = *panels.OnBoardingAnim;
    // The overlay takes one trigger per frame here, so that the showroom opens with it ready to
    // move to "NextCar".
    tutorial.setTrigger("PlayBtn");
    frames(1);
    tutorial.setTrigger("TapOnCar");
    frames(1);

    // From the first car: next, then previous; the shop's redraw of the owned first car,
    // still on "PrewCar", ends the tutorial's showroom part.
    data().selectedCarInShowroom = 0;
    openShowroom();
    auto& shop = *ShopScript::Instance;
    EXPECT_EQ(tutorial.currentStateName(0), "NextCar");
    EXPECT_TRUE(shop.NxtBtn->activeSelf());
    EXPECT_FALSE(shop.PrwBtn->activeSelf());
    canvasAnim().NextCarAnim(true);
    // No frame has run since the call, so the arrows swap at once. They are checked again after
    // the showroom has been hidden and shown.
    EXPECT_FALSE(shop.NxtBtn->activeSelf());
    EXPECT_TRUE(shop.PrwBtn->activeSelf());
    settle();
    EXPECT_EQ(tutorial.currentStateName(0), "PrewCar");
    // The showroom is back after the change with the arrow the overlay now points at.
    EXPECT_TRUE(menu->showRoom->activeSelf());
    EXPECT_FALSE(shop.NxtBtn->activeSelf());
    EXPECT_TRUE(shop.PrwBtn->activeSelf());
    canvasAnim().NextCarAnim(false);
    frames(2);
    // The argument is the layer: the tap plays on layer 1 while layer 0 waits on "PrewCar" until
    // the car change is done.
    EXPECT_EQ(tutorial.currentStateName(1), "Tapped");
    EXPECT_EQ(tutorial.currentStateName(0), "PrewCar");
    settle();
    EXPECT_EQ(data().selectedCarInShowroom, 0);
    EXPECT_EQ(tutorial.currentStateName(0), "LastPlay");

    // On the last car only the previous-car arrow shows.
    data().selectedCarInShowroom = data().totalCars - 1;
    canvas().setTrigger("CarSelection");
    settle();
    EXPECT_FALSE(shop.NxtBtn->activeSelf());
    EXPECT_TRUE(shop.PrwBtn->activeSelf());
}

TEST_F(CanvasAnimTest, HeaderPlaysRewardedOnceAndRests) {
    auto& header = *panels.HeaderAnim;
    header.setTrigger("rewarded");
    frames(2);
    EXPECT_EQ(header.currentStateName(), "Rewarded");
    settle();
    EXPECT_EQ(header.currentStateName(), "Idle");
    // Ending on "Idle" would also hold after a clip played twice; the history count rules that
    // out.
    EXPECT_EQ(count(header, "state:Rewarded"), 1);
}

TEST_F(CanvasAnimTest, ControllersKnowEveryNameTheMenuFires) {
    auto canvasGraph = scenes::canvasAnimController();
    // A negative index means that the controller does not know the name.
    for (const char* t : scenes::kCanvasTriggers) EXPECT_GE(canvasGraph->triggerIndex(t), 0) << t;
    for (const char* b : {"0", "1", "2"}) EXPECT_GE(canvasGraph->boolIndex(b), 0) << b;
    auto tutorialGraph = scenes::onBoardingAnimController();
    for (const char* t : scenes::kOnBoardingTriggers) EXPECT_GE(tutorialGraph->triggerIndex(t), 0) << t;
    EXPECT_GE(scenes::headerAnimController()->triggerIndex("rewarded"), 0);
    EXPECT_EQ(panels.canvasAnim->object().get<CanvasAnim>(), panels.canvasScript.get())
        << "animation events only reach the animator's own object";
}

}  // namespace

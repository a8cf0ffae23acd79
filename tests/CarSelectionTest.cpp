// The car selection grid: locked and owned entries, the practice path, opening the
// showroom on a car, and hold-to-scroll.
#include <string>
#include <vector>

#include "MenuPanelsFixture.h"
#include "garage/CarMenu.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace {

// The helpers read a grid entry by child position: the label sits under child 0, the cover is
// child 1 and the tab image is child 2. A change in the order of an entry's children breaks them
// all.
class CarSelectionTest : public MenuPanelsFixture {
protected:
    CarMenu& grid() { return *panels.carMenu; }
    std::string labelOf(int i) { return panels.carList[i]->child(0).child(0).get<pk::Text>()->text(); }
    bool coverOf(int i) { return panels.carList[i]->child(1).activeSelf(); }
    std::string tabOf(int i) { return panels.carList[i]->child(2).get<pk::Image>()->sprite(); }
    // Closing the panel first ensures that opening it is a fresh activation, so the grid redraws
    // from the current data even if it was open before.
    void openGrid() {
        panels.CarUi->setActive(false);
        panels.CarUi->setActive(true);
        frames(1);
    }
    // Scrolling advances per frame while the control is pressed, so n sets the distance: 10 frames
    // move the row by 0.1.
    void hold(const char* arrow, int n) {
        auto* control = panels.CarUi->find(arrow)->get<pk::HoldButton>();
        control->press();
        frames(n);
        control->release();
    }
};

TEST_F(CarSelectionTest, GridShowsOwnedCarsOpenAndTheRestLockedWithPrices) {
    struct Case {
        int owned;
        bool practice;
        std::vector<std::string> labels;
        std::vector<bool> covers;
    };
    // Labels and covers go by car index. With 3 owned, indexes 0 to 2 read OPEN without a cover
    // and index 3 shows its price, 1000, under one; the last row owns a single car and is open
    // only through practice.
    const Case cases[] = {
        {1, false, {"OPEN", "250", "500", "1000"}, {false, true, true, true}},
        {3, false, {"OPEN", "OPEN", "OPEN", "1000"}, {false, false, false, true}},
        {1, true, {"OPEN", "OPEN", "OPEN", "OPEN"}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.owned) + (c.practice ? " practice" : " main"));
        setOwned(c.owned);
        // The last owned car is made the selected one, so with 3 owned the selected tab is
        // expected at index 2 and nowhere else.
        pk::settings().setInt("SC", c.owned - 1);
        data().updateVariables();
        data().practice = c.practice;
        openGrid();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(labelOf(i), c.labels[i]) << "car " << i;
            EXPECT_EQ(coverOf(i), c.covers[i]) << "car " << i;
            EXPECT_EQ(tabOf(i), i == c.owned - 1 ? grid().selectedTab : grid().unSelectedTab) << "car " << i;
        }
    }
}

TEST_F(CarSelectionTest, ActivationHidesTheShowroomModels) {
    // All models are switched on first, otherwise the check could pass on models that were hidden
    // anyway.
    for (auto& model : garage.carModels) model->setActive(true);
    openGrid();
    for (auto& model : garage.carModels) EXPECT_FALSE(model->activeSelf());
}

TEST_F(CarSelectionTest, TouchingACarSelectsItOrOpensTheShowroom) {
    struct Case {
        int car;
        bool selects;  // else the showroom opens
        bool buy;      // the buy button (else the locked marker) in the showroom
    };
    // Two cars are owned in each pass, so index 1 is owned, index 2 is the next to buy and gets
    // the buy button, and index 3 is further off and gets the locked marker.
    for (const Case c : {Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
        SCOPED_TRACE(c.car);
        setOwned(2);
        pk::settings().setInt("SC", 0);
        data().updateVariables();
        data().practice = false;
        // An earlier pass may have left the showroom open, so both of its parts are closed before
        // the touch.
        panels.showRoom->setActive(false);
        panels.ShowroomUI->setActive(false);
        openGrid();
        // Cleared after the grid opens, so that the count of ShowRoom triggers below covers the
        // touch alone.
        canvas().clearHistory();

        panels.carButtons[c.car]->click();
        frames(1);
        EXPECT_EQ(data().selectedCarInShowroom, c.car);
        EXPECT_EQ(panels.CarUi->activeSelf(), c.selects);
        EXPECT_EQ(panels.showRoom->activeSelf(), !c.selects);
        EXPECT_EQ(grid().PlayButton->activeSelf(), c.selects);
        if (c.selects) {
            EXPECT_EQ(pk::settings().getInt("SC"), c.car);
            EXPECT_EQ(data().selectedcar, c.car);
            EXPECT_EQ(tabOf(c.car), grid().selectedTab);
            // Car 0 was the stored selection before the touch, so its tab has to fall back when
            // another car is chosen.
            EXPECT_EQ(tabOf(0), grid().unSelectedTab);
        } else {
            EXPECT_EQ(pk::settings().getInt("SC"), 0) << "a car not owned is never selected";
            EXPECT_EQ(grid().BuyButton->activeSelf(), c.buy);
            EXPECT_EQ(grid().LockTab->activeSelf(), !c.buy);
            // The lock shows for both unowned cars, whether the buy button or the locked marker
            // goes with it.
            EXPECT_TRUE(grid().Lock->activeSelf());
            EXPECT_TRUE(garage.carModels[c.car]->activeSelf());
            EXPECT_EQ(grid().PriceImage->sprite(), grid().prices[c.car]);
            EXPECT_EQ(count(canvas(), "trigger:ShowRoom"), 1);
        }
    }
}

TEST_F(CarSelectionTest, PracticePathSelectsAnyCarWithoutTheShowroom) {
    setOwned(1);
    data().practice = true;
    openGrid();
    // Index 3 is not owned here; on the main path the same touch would open the showroom and leave
    // the stored selection alone.
    grid().getCar(3);
    frames(1);
    EXPECT_EQ(pk::settings().getInt("SC"), 3);
    EXPECT_TRUE(panels.CarUi->activeSelf());
    EXPECT_FALSE(panels.showRoom->activeSelf());
    EXPECT_TRUE(grid().PlayButton->activeSelf());

    // Beyond the last car only the four buttons go.
    grid().getCar(data().totalCars);
    EXPECT_FALSE(grid().PlayButton->activeSelf());
    EXPECT_FALSE(grid().BuyButton->activeSelf());
    EXPECT_EQ(pk::settings().getInt("SC"), 3);
    EXPECT_TRUE(panels.CarUi->activeSelf());
}

TEST_F(CarSelectionTest, NextButtonShowsTheSelectedCar) {
    setOwned(3);
    pk::settings().setInt("SC", 2);
    data().updateVariables();
    openGrid();
    // A made-up sprite name shows that the price picture is really emptied for an owned car, not
    // just never set.
    grid().PriceImage->setSprite("stale");
    panels.CarUi->find("Next")->get<pk::Button>()->click();
    frames(1);
    EXPECT_EQ(data().selectedCarInShowroom, 2);
    EXPECT_TRUE(panels.showRoom->activeSelf());
    EXPECT_TRUE(garage.carModels[2]->activeSelf());
    EXPECT_TRUE(grid().PlayButton->activeSelf());
    EXPECT_FALSE(grid().Lock->activeSelf());
    EXPECT_EQ(grid().PriceImage->sprite(), "");
    EXPECT_FALSE(panels.CarUi->activeSelf());
}

TEST_F(CarSelectionTest, HoldingAnArrowScrollsToTheEndAndStops) {
    openGrid();
    auto& view = *panels.carScroll;
    // Starting in the middle leaves room to move both ways.
    view.setHorizontalNormalizedPosition(0.5f);
    // At 0.01 per frame the end is 50 frames away, so the other 150 press against it and show that
    // the position stops near 1. The left arrow is the one that raises the position.
    hold("LeftArrow", 200);
    const float right = view.horizontalNormalizedPosition();
    EXPECT_GT(right, 0.99f);
    EXPECT_LT(right, 1.001f);
    frames(10);
    EXPECT_FLOAT_EQ(view.horizontalNormalizedPosition(), right) << "released: the row stays";

    hold("RightArrow", 10);
    // The tolerance absorbs the float rounding that ten small steps add up.
    EXPECT_NEAR(view.horizontalNormalizedPosition(), right - 0.1f, 1e-4) << "0.01 per frame";
    // About 90 frames are enough from here to reach 0, so the rest again hold against the end; the
    // bounds allow a slight overshoot but no running on.
    hold("RightArrow", 200);
    const float left = view.horizontalNormalizedPosition();
    EXPECT_LT(left, 0.01f);
    EXPECT_GT(left, -0.001f);
}

}  // namespace

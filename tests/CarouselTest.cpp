// The front page's mode carousel: snapping, card sizes, and the canvas triggers and bools
// that open a mode page.
#include <cmath>
#include <string>

#include "MenuPanelsFixture.h"
#include "garage/MainMenuSlider.h"
#include "garage/SlideView.h"
#include "platform/engine/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/UiScreen.h"

namespace {

class CarouselTest : public MenuPanelsFixture {
protected:
    void TearDown() override {
        // Pointer state is reached through static calls, so a press left down by a test could
        // carry over into the next one.
        pk::Input::releaseAll();
        MenuPanelsFixture::TearDown();
    }
    pk::Scrollbar& bar() { return *panels.carouselScrollbar; }
    SlideView& carousel() { return *panels.carousel; }
    bool pageShown(int i) { return panels.menus[i]->activeSelf(); }
};

TEST_F(CarouselTest, OpensOnTheFirstCardWithoutAskingForItsPage) {
    settle();
    EXPECT_EQ(carousel().selectedCard(), 0);
    EXPECT_EQ(count(canvas(), "trigger:ParkingLot"), 0) << "page 0 is already showing";
    EXPECT_TRUE(panels.cards[0]->interactable);
    EXPECT_FALSE(panels.cards[1]->interactable);
    EXPECT_FALSE(panels.cards[0]->object().child(3).activeSelf());
    EXPECT_TRUE(panels.cards[2]->object().child(3).activeSelf());
    EXPECT_NEAR(panels.cards[0]->object().transform().localScale().x, 1.0f, 1e-3);
    EXPECT_NEAR(panels.cards[1]->object().transform().localScale().y, 0.7f, 1e-3);
}

TEST_F(CarouselTest, PressingACardGlidesToItAndFiresItsTriggerOnce) {
    // One frame after the press the selection, the bool "2" and the trigger have all changed,
    // although the glide has only begun: the trigger does not wait for the card to arrive.
    carousel().WhichBtnClicked(*panels.cards[2]);
    EXPECT_TRUE(carousel().gliding());
    frames(1);
    EXPECT_EQ(carousel().selectedCard(), 2);
    EXPECT_TRUE(canvas().getBool("2")) << "held true until the page handler runs";
    EXPECT_EQ(count(canvas(), "trigger:Citymenu"), 1);
    frames(10);
    EXPECT_EQ(count(canvas(), "trigger:Citymenu"), 1) << "not again while its bool is true";

    frames(60);
    EXPECT_FALSE(carousel().gliding()) << "a glide lasts one second";
    EXPECT_TRUE(pageShown(2));
    EXPECT_FALSE(pageShown(0));
    EXPECT_FALSE(canvas().getBool("2"));
    EXPECT_EQ(count(canvas(), "trigger:Citymenu"), 1) << "not again once the page is active";
    // The extra frames let the bar and the card scales approach their end values, hence the
    // tolerances.
    frames(180);
    EXPECT_GT(bar().value(), 0.95f) << "settles on the last card";
    EXPECT_NEAR(panels.cards[2]->object().transform().localScale().x, 1.0f, 0.01f);
    EXPECT_NEAR(panels.cards[0]->object().transform().localScale().x, 0.7f, 0.01f);
}

TEST_F(CarouselTest, NoSnappingWhileAFingerIsDown) {
    pk::Input::setPointer(true);
    frames(1);
    // With three cards at 0, 0.5 and 1, a bar at 0.4 is nearest to 0.5, so card 1 is selected even
    // though the bar itself must stay put until the release.
    bar().setValue(0.4f);
    frames(30);
    EXPECT_FLOAT_EQ(bar().value(), 0.4f);
    EXPECT_EQ(carousel().selectedCard(), 1) << "still picks the card under the position";

    pk::Input::setPointer(false);
    frames(240);
    EXPECT_NEAR(bar().value(), 0.5f, 0.02f) << "snaps to the nearest card once released";
    EXPECT_EQ(count(canvas(), "trigger:ShipYard"), 1);
    EXPECT_TRUE(pageShown(1));
}

TEST_F(CarouselTest, DoesNotFireWhileTheBoolIsSetOrThePageShows) {
    struct Case {
        const char* what;
        bool boolSet;
        bool pageActive;
    };
    for (const Case c : {Case{"bool already true", true, false}, Case{"page already active", false, true}}) {
        SCOPED_TRACE(c.what);
        // Trigger counts add up over the history, so entries from the first case would spoil the
        // second.
        canvas().clearHistory();
        panels.slider->changeMenu(0);
        bar().setValue(0.0f);
        settle();
        // The page and the bool are set only once the carousel has come to rest on card 0, so the
        // state that the press meets is known. The second case writes false to the bool, which
        // leaves the active page as the only thing holding the trigger back.
        if (c.pageActive) panels.menus[1]->setActive(true);
        canvas().setBool("1", c.boolSet);
        carousel().WhichBtnClicked(*panels.cards[1]);
        frames(30);
        // The selection still moves; only the trigger is withheld.
        EXPECT_EQ(carousel().selectedCard(), 1);
        EXPECT_EQ(count(canvas(), "trigger:ShipYard"), 0);
        canvas().setBool("1", false);
        carousel().WhichBtnClicked(*panels.cards[0]);
        settle();
    }
}

TEST_F(CarouselTest, CardButtonFindsItsIndexByName) {
    // Only the selected card can be pressed; its click re-selects it without a trigger.
    EXPECT_TRUE(panels.cards[0]->click());
    EXPECT_FALSE(panels.cards[1]->click()) << "unselected cards are not pressable";
    frames(5);
    EXPECT_EQ(carousel().selectedCard(), 0);
    EXPECT_EQ(count(canvas(), "trigger:ParkingLot"), 0);
}

// A finger swiped across the cards moves the carousel as its scrollbar does: the card under
// the position grows while the finger is down, and the row snaps to it when let go. A dimmed
// card under the finger is never pressed.
TEST_F(CarouselTest, ASwipeAcrossTheCardsMovesTheCarousel) {
    pk::UiScreen ui;
    ui.setScreen({1920, 1080});
    settle();
    auto centre = [&](int card) { return ui.layout().find(&panels.cards[card]->object())->rect.centre(); };
    int clicks = 0;
    for (auto& card : panels.cards) card->onClick.addListener([&] { ++clicks; });

    // From the first card, leftwards by one card's spacing: the second comes up.
    const pk::Vec2 from = centre(0);
    ui.down(0, from);
    for (int i = 1; i <= 10; ++i) {
        ui.move(0, from - pk::Vec2(54.0f * i, 0.0f));
        frames(1);
    }
    EXPECT_GT(bar().value(), 0.4f);
    EXPECT_EQ(carousel().selectedCard(), 1) << "while the finger is down";
    ui.up(0, from - pk::Vec2(540.0f, 0.0f));
    frames(240);
    EXPECT_NEAR(bar().value(), 0.5f, 0.02f) << "snapped to the card swiped to";
    EXPECT_TRUE(pageShown(1));
    EXPECT_EQ(clicks, 0) << "a swipe presses nothing";

    // Back to the right from the dimmed last card: the first comes back.
    const pk::Vec2 dimmed = centre(2);
    ASSERT_FALSE(panels.cards[2]->interactable);
    ui.down(0, dimmed);
    for (int i = 1; i <= 20; ++i) {
        ui.move(0, dimmed + pk::Vec2(60.0f * i, 0.0f));
        frames(1);
    }
    ui.up(0, dimmed + pk::Vec2(1200.0f, 0.0f));
    frames(240);
    EXPECT_NEAR(bar().value(), 0.0f, 0.02f);
    EXPECT_EQ(carousel().selectedCard(), 0);

    // A tap on a dimmed card does nothing.
    ui.down(0, centre(1));
    ui.up(0, centre(1));
    frames(120);
    EXPECT_EQ(carousel().selectedCard(), 0);
    EXPECT_EQ(clicks, 0);
}

}  // namespace

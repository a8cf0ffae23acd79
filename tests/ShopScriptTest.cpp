// The showroom's shop: the redraw of the car on show, stepping between cars, buying the next
// car in order, and the first-run guide's arrows.
#include <string>

#include "GameFixture.h"
#include "garage/CarTable.h"
#include "garage/ShopScript.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorControllerBuilder.h"
#include "platform/ui/Button.h"
#include "scenes/GarageRig.h"

namespace {

// The guide's overlay: it sits in whichever state the test sends it to.
std::shared_ptr<const pk::AnimatorController> guideController() {
    // A trigger and the state it leads to share a name only for NextCar and PrewCar: LastPlay ends
    // in Done and GoIdle in Idle. The transitions start from Any, so a test can send the overlay
    // from one state straight to another without passing through Idle.
    return pk::AnimatorControllerBuilder("Guide")
        .trigger("NextCar")
        .trigger("PrewCar")
        .trigger("LastPlay")
        .trigger("GoIdle")
        .state("Idle", 1.0, true)
        .state("NextCar", 1.0, true)
        .state("PrewCar", 1.0, true)
        .state("Done", 1.0, true)
        .transition("Any", "NextCar").whenTrigger("NextCar")
        .transition("Any", "PrewCar").whenTrigger("PrewCar")
        .transition("Any", "Done").whenTrigger("LastPlay")
        .transition("Any", "Idle").whenTrigger("GoIdle")
        .build();
}

// The real main menu with its services, plus a garage of our own under a canvas of its own;
// the menu controller's animators are pointed at test animators.
class ShopScriptTest : public GameFixture {
protected:
    // The fixture's garage is built after launch(), because the menu controller reached through
    // ui() must exist before its animator can be swapped for the guide. Onboarding is switched off
    // here, so a test that wants the guide has to switch it on itself.
    void SetUp() override {
        GameFixture::SetUp();
        launch();
        frames(1);
        engine->beginBuild();
        auto& canvas = pk::create("GarageCanvas");
        guide = pk::create("Guide", &canvas).add<pk::Animator>();
        guide->setController(guideController());
        garage = scenes::buildGarage(canvas);
        engine->endBuild();
        ui().OnBoardingAnim = guide;
        ui().onboarding = false;
        frames(1);
    }

    DataManager& data() { return *DataManager::Instance; }
    UIController& ui() { return *UIController::Instance; }
    // Goes through the fixture's own garage and not ShopScript::Instance, which does not point at
    // this shop until the showroom has been opened once.
    ShopScript& shop() { return *garage.shop; }

    // The store as a purchase or the menu would leave it, then the cached copy reloaded.
    void own(int cars, int coins = DataManager::kFirstRunCoins) {
        // The argument is a count, not an index: own(1) means car 0 alone is owned, and the next
        // car for sale is the one whose index equals the count, here car 1.
        store->setInt("UnlC", cars);
        store->setInt("Coins", coins);
        data().updateVariables();
    }
    // Switching the showroom off first makes the later activation a real change even when it was
    // already open, and that activation is what triggers the redraw. The index has to be set
    // before it, or the redraw would show the previous car.
    void open(int s) {
        garage.showroomUI->setActive(false);
        data().selectedCarInShowroom = s;
        garage.showroomUI->setActive(true);
        frames(1);
    }
    void guideTo(const char* state) {
        // A trigger fired in an earlier case may still be pending, as PrewCar can be after opening
        // on the last car. Left set, it could pull the overlay into a different state from the one
        // asked for.
        for (const char* t : {"NextCar", "PrewCar", "LastPlay", "GoIdle"}) guide->resetTrigger(t);
        guide->setTrigger(state);
        guide->step(0.01);
        // GoIdle is the one trigger translated to its state's name. Passing LastPlay would fail
        // here, since that trigger ends in Done.
        ASSERT_EQ(guide->currentStateName(0), state == std::string("GoIdle") ? "Idle" : state);
        // The trigger set just above must not count as one fired by the shop, so firedOnGuide()
        // sees only what happens after this helper returns.
        guide->clearHistory();
    }
    bool firedOnGuide(const std::string& trigger) {
        for (auto& h : guide->history())
            if (h == "trigger:" + trigger) return true;
        return false;
    }
    // Returns the index only when exactly one model is active. Otherwise the result is negative
    // and tells how many were: none gives -1, two give -3. Comparing with a car index therefore
    // also proves that the other models are hidden.
    int activeModel() {
        int shown = -1, count = 0;
        for (std::size_t i = 0; i < garage.showCars->childCount(); ++i)
            if (garage.showCars->child(i).activeSelf()) shown = static_cast<int>(i), ++count;
        return count == 1 ? shown : -1 - count;
    }
    // Same encoding as activeModel(), but read from the shop's own list of pictures, so model and
    // picture are checked independently of each other.
    int activePicture() {
        int shown = -1, count = 0;
        for (std::size_t i = 0; i < shop().carimages.size(); ++i)
            if (shop().carimages[i]->activeSelf()) shown = static_cast<int>(i), ++count;
        return count == 1 ? shown : -1 - count;
    }
    // An object marked for destruction can still be among the children, so it is skipped; null
    // means that no live notice of that name is up.
    pk::SceneObject* noticeUnderBody(const std::string& name) {
        for (auto& c : garage.notices->children())
            if (c->name == name && !c->destroyPending()) return c.get();
        return nullptr;
    }

    pk::Ref<pk::Animator> guide;
    scenes::Garage garage;
};

// The face follows from comparing the index with the owned count: below it Play, equal to it Buy,
// above it Locked. Car 3 shows all three, with 1, 3 and 4 cars owned. Practice turns each face
// into Play and stores the car as the one driven, even with one car owned.
TEST_F(ShopScriptTest, RedrawShowsTheCarOnShowAndItsState) {
    enum Face { Play, Buy, Locked };
    const struct {
        int s, owned;
        bool practice;
        Face face;
        int stars;
        int storedSC;  // -1: "SC" left as it was (0)
    } cases[] = {
        {0, 1, false, Play, 1, 0},   {1, 1, false, Buy, 1, -1},   {2, 1, false, Locked, 1, -1},
        {3, 1, false, Locked, 2, -1}, {3, 3, false, Buy, 2, -1},  {3, 4, false, Play, 2, 3},
        {2, 1, true, Play, 1, 2},    {3, 1, true, Play, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("s=" + std::to_string(c.s) + " owned=" + std::to_string(c.owned) + (c.practice ? " practice" : ""));
        // Starting from 0 lets the rows marked -1 catch an unwanted write: a locked car 3 must
        // leave 0 behind, where an owned car 3 leaves 3.
        store->setInt("SC", 0);
        own(c.owned);
        data().practice = c.practice;
        open(c.s);

        EXPECT_EQ(activeModel(), c.s);
        EXPECT_EQ(activePicture(), c.s);
        EXPECT_TRUE(shop().Stars[0]->activeSelf());
        EXPECT_EQ(shop().Stars[1]->activeSelf(), c.stars == 2);
        const bool usable = c.face == Play;
        EXPECT_EQ(shop().PlayBtn->activeSelf(), usable);
        EXPECT_EQ(shop().BuyBtn->activeSelf(), c.face == Buy);
        EXPECT_EQ(shop().LockBtn->activeSelf(), c.face == Locked);
        EXPECT_EQ(shop().Lock->activeSelf(), !usable);
        EXPECT_EQ(shop().lockImg->activeSelf(), !usable);
        EXPECT_EQ(shop().Price->object().activeSelf(), !usable);
        if (!usable) {
            EXPECT_EQ(shop().Price->sprite(), CarTable::game().cars()[c.s].priceSprite);
            EXPECT_EQ(shop().PriceText->text(), std::to_string(CarTable::game().cars()[c.s].price)) << "the price in coins";
        }
        EXPECT_EQ(store->getInt("SC"), c.storedSC < 0 ? 0 : c.storedSC);
        EXPECT_EQ(data().selectedcar, store->getInt("SC")) << "the cached copy follows the store";
    }
}

// Colours are listed bar by bar because they do not follow from the value alone: the Vireo Coupe's
// brake at 0.6 is yellow while its handling at 0.5 is green. No car is bought first, so the
// ratings must also show for cars the player does not own.
TEST_F(ShopScriptTest, RatingsOfTheFourCars) {
    const pk::Color R = ShopScript::kRed, G = ShopScript::kGreen, Y = ShopScript::kYellow;
    const struct {
        const char* name;
        const char* tab;
        float bars[4];
        pk::Color fills[4];
    } cars[] = {
        {"Pickup", "BadgeTolva", {0.4f, 0.2f, 0.2f, 0.4f}, {Y, R, R, Y}},
        {"Limousine", "BadgeTolva", {0.5f, 0.4f, 0.4f, 0.4f}, {G, Y, Y, Y}},
        {"Vireo Coupe", "BadgeVireo", {0.7f, 0.6f, 0.5f, 0.4f}, {G, Y, G, Y}},
        {"Oxbow Bruiser", "BadgeOxbow", {0.8f, 0.8f, 0.8f, 0.8f}, {G, G, G, G}},
    };
    EXPECT_EQ(Y, (pk::Color{255.0f / 255.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}));
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        open(s);
        EXPECT_EQ(shop().CarName->text(), cars[s].name);
        EXPECT_EQ(shop().Tab->sprite(), cars[s].tab);
        // The order here must match the columns of the table above, for the bars and the fills
        // alike.
        const pk::Slider* bars[] = {shop().Acceleration.get(), shop().Brake.get(), shop().Handeling.get(), shop().Suspention.get()};
        const pk::Image* fills[] = {shop().AccelerationC.get(), shop().BrekeC.get(), shop().HandelingC.get(), shop().SuspentionC.get()};
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(bars[k]->value(), cars[s].bars[k]) << "bar " << k;
            EXPECT_EQ(fills[k]->color(), cars[s].fills[k]) << "fill " << k;
            EXPECT_FLOAT_EQ(fills[k]->fillAmount(), cars[s].bars[k]) << "the fill shows as far as the bar goes";
        }
    }
}

TEST_F(ShopScriptTest, CarsWithoutRatingsKeepTheLastOnesShown) {
    // A game with six cars: the models and pictures of cars 4 and 5 are not in this rig,
    // which must cost a log line, not the showroom.
    data().totalCars = 6;
    own(6);
    // Opening on car 3 first makes it the last car with ratings, so its name, badge, brake bar and
    // second star are what must remain after stepping to 4 and 5.
    open(3);
    for (int s : {4, 5}) {
        SCOPED_TRACE(s);
        shop().NextCar();
        EXPECT_EQ(data().selectedCarInShowroom, s);
        EXPECT_EQ(shop().CarName->text(), "Oxbow Bruiser");
        EXPECT_EQ(shop().Tab->sprite(), "BadgeOxbow");
        EXPECT_FLOAT_EQ(shop().Brake->value(), 0.8f);
        EXPECT_TRUE(shop().Stars[1]->activeSelf());
    }
    EXPECT_TRUE(pk::Log::contains("ShopScript: no model for car 5"));
}

TEST_F(ShopScriptTest, OpeningShowsTheArrowsThatLeadSomewhere) {
    const struct {
        int s;
        bool next, prev;
    } cases[] = {{0, true, false}, {1, true, true}, {2, true, true}, {3, false, true}};
    own(4);
    for (auto c : cases) {
        SCOPED_TRACE(c.s);
        open(c.s);
        EXPECT_EQ(shop().NxtBtn->activeSelf(), c.next);
        EXPECT_EQ(shop().PrwBtn->activeSelf(), c.prev);
    }
}

TEST_F(ShopScriptTest, SteppingStopsAtBothEndsButStillRedraws) {
    own(4);
    open(0);
    garage.carModels[0]->setActive(false);  // a redraw brings it back
    shop().PrewCar();
    EXPECT_EQ(data().selectedCarInShowroom, 0);
    EXPECT_EQ(activeModel(), 0);
    EXPECT_FALSE(shop().PrwBtn->activeSelf());

    for (int s = 1; s <= 3; ++s) {
        shop().NextCar();
        EXPECT_EQ(data().selectedCarInShowroom, s);
        EXPECT_EQ(activeModel(), s);
        EXPECT_EQ(store->getInt("SC"), s) << "an owned car on show becomes the car driven";
        EXPECT_TRUE(shop().PrwBtn->activeSelf());
        EXPECT_EQ(shop().NxtBtn->activeSelf(), s < 3);
    }
    // The same probe at the far end: the index stays at 3, and only a redraw can make the hidden
    // model active again.
    garage.carModels[3]->setActive(false);
    shop().NextCar();
    EXPECT_EQ(data().selectedCarInShowroom, 3);
    EXPECT_EQ(activeModel(), 3);
    EXPECT_FALSE(shop().NxtBtn->activeSelf());

    for (int s = 2; s >= 0; --s) {
        shop().PrewCar();
        EXPECT_EQ(data().selectedCarInShowroom, s);
        EXPECT_TRUE(shop().NxtBtn->activeSelf());
        EXPECT_EQ(shop().PrwBtn->activeSelf(), s > 0);
    }
}

TEST_F(ShopScriptTest, PracticeMakesEveryCarTheCarDriven) {
    // No cars are bought here, so cars 1 to 3 are usable through practice alone. The store still
    // records each as the car driven, while the owned count stays at 1.
    data().practice = true;
    open(0);
    for (int s = 1; s <= 3; ++s) {
        shop().NextCar();
        EXPECT_TRUE(shop().PlayBtn->activeSelf());
        EXPECT_FALSE(shop().BuyBtn->activeSelf());
        EXPECT_FALSE(shop().Lock->activeSelf());
        EXPECT_EQ(store->getInt("SC"), s);
    }
    EXPECT_EQ(store->getInt("UnlC"), 1) << "driving in practice buys nothing";
}

// The prices are 250, 500 and 1000 coins for cars 1, 2 and 3. Balances of exactly the price and
// one coin less pin the comparison: 250 buys car 1 and leaves 0, while 249 buys nothing and stays
// 249.
TEST_F(ShopScriptTest, PurchaseWithExactFirstRunAndShortBalances) {
    const struct {
        const char* what;
        int owned, coins;
        bool bought;
        int coinsAfter;
    } cases[] = {
        {"exact for car 1", 1, 250, true, 0},
        {"short for car 1", 1, 249, false, 249},
        {"first-run balance for car 1", 1, DataManager::kFirstRunCoins, true, DataManager::kFirstRunCoins - 250},
        {"exact for car 2", 2, 500, true, 0},
        {"exact for car 3", 3, 1000, true, 0},
        {"short for car 3", 3, 999, false, 999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store->setInt("SC", 0);
        own(c.owned, c.coins);
        // The owned count doubles as the index of the next car for sale, so this opens on the one
        // car that has a buy button.
        open(c.owned);
        ASSERT_TRUE(shop().BuyBtn->activeSelf());
        auto& uiSound = *AudioManager::Instance->audios[2];
        // Clearing first ties the last sound in the history to this click. The buy sound is
        // expected whether or not the purchase goes through.
        uiSound.clearHistory();

        ASSERT_TRUE(shop().BuyBtn->get<pk::Button>()->click());
        ASSERT_FALSE(uiSound.history().empty());
        EXPECT_EQ(uiSound.history().back().clip, AudioManager::Instance->BuyButtonSound->name);

        EXPECT_EQ(store->getInt("Coins"), c.coinsAfter);
        EXPECT_EQ(data().coinsCount, c.coinsAfter);
        EXPECT_EQ(store->getInt("UnlC"), c.owned + (c.bought ? 1 : 0));
        EXPECT_EQ(data().unlockedcars, store->getInt("UnlC"));
        // A bought car becomes the car driven at once: buying with 2 owned stores index 2. A
        // refusal leaves the 0 written at the start of the case.
        EXPECT_EQ(store->getInt("SC"), c.bought ? c.owned : 0);
        EXPECT_EQ(data().selectedcar, store->getInt("SC"));
        EXPECT_EQ(shop().PlayBtn->activeSelf(), c.bought);
        EXPECT_EQ(shop().BuyBtn->activeSelf(), !c.bought);
        EXPECT_EQ(shop().Lock->activeSelf(), !c.bought);
        EXPECT_EQ(shop().lockImg->activeSelf(), !c.bought);
        EXPECT_TRUE(shop().Price->object().activeSelf()) << "no redraw: the price stays until the next one";

        const char* shown = c.bought ? "Sucess" : "CoinsNotEnough";
        const char* other = c.bought ? "CoinsNotEnough" : "Sucess";
        EXPECT_NE(noticeUnderBody(shown), nullptr);
        EXPECT_EQ(noticeUnderBody(other), nullptr);
        // The two waits bracket the notice's lifetime: still up after 55 frames, gone after 65.
        // The empty list at the end also keeps this notice from being found in the next case.
        frames(55);
        EXPECT_NE(noticeUnderBody(shown), nullptr) << "up for a second";
        frames(10);
        EXPECT_EQ(garage.notices->childCount(), 0u);
    }
}

TEST_F(ShopScriptTest, OnlyTheNextCarInOrderCanBeBought) {
    own(1, 100'000);
    open(2);
    EXPECT_FALSE(shop().BuyBtn->get<pk::Button>()->click()) << "the buy button is not on show for a later car";
    // Calling the method directly bypasses the hidden button, so the method itself must refuse a
    // car out of order. It does so without a charge and without a notice.
    shop().GetCar();  // reached some other way, as the automation driver could
    EXPECT_EQ(store->getInt("UnlC"), 1);
    EXPECT_EQ(store->getInt("Coins"), 100'000);
    EXPECT_EQ(garage.notices->childCount(), 0u);

    open(1);
    shop().GetCar();
    // After the first call two cars are owned and car 1 is no longer the next in order, so the
    // second call takes nothing: 99,750 coins remain, not 99,500.
    shop().GetCar();  // the same car again
    EXPECT_EQ(store->getInt("UnlC"), 2);
    EXPECT_EQ(store->getInt("Coins"), 100'000 - 250);
}

TEST_F(ShopScriptTest, NoticeKeepsItsSecondWhenThePlayerLeavesTheShowroom) {
    own(1, 10);
    open(1);
    shop().GetCar();
    ASSERT_NE(noticeUnderBody("CoinsNotEnough"), nullptr);
    frames(10);
    // The notice hangs under the garage's notices object, so switching the showroom off must
    // neither remove it nor stop its timer. It is still up after 11 frames and gone after 71.
    garage.showroomUI->setActive(false);  // the player leaves within the second
    frames(1);
    EXPECT_NE(noticeUnderBody("CoinsNotEnough"), nullptr);
    frames(60);
    EXPECT_EQ(garage.notices->childCount(), 0u);
}

TEST_F(ShopScriptTest, ShowroomIndexOutsideTheCarsIsBroughtBack) {
    own(4);
    // Index 7 is brought back to 3, the last car, before the redraw. As all four cars are owned,
    // the corrected index is also the one stored as the car driven.
    open(7);
    EXPECT_EQ(data().selectedCarInShowroom, 3);
    EXPECT_EQ(activeModel(), 3);
    EXPECT_EQ(store->getInt("SC"), 3);
    EXPECT_TRUE(pk::Log::contains("ShopScript: showroom index 7 is not a car"));
}

// An arrow needs both the guide pointing at it and a car in that direction. On car 3 with the
// guide at NextCar neither holds for either arrow, so none shows and the shop fires PrewCar to
// turn the guide round.
TEST_F(ShopScriptTest, GuideKeepsOnlyTheArrowItPointsAt) {
    const struct {
        const char* guideState;
        int s;
        bool next, prev;
        bool firesPrewCar;
    } cases[] = {
        {"NextCar", 0, true, false, false},
        {"NextCar", 1, true, false, false},
        {"PrewCar", 1, false, true, false},
        {"GoIdle", 1, false, false, false},
        {"NextCar", 3, false, false, true},  // the trigger is only acted on at the overlay's next step
        {"PrewCar", 3, false, true, true},
    };
    own(4);
    for (auto c : cases) {
        SCOPED_TRACE(std::string(c.guideState) + " s=" + std::to_string(c.s));
        ui().onboarding = true;
        // The guide must be in its state before the showroom opens, because the redraw on opening
        // reads that state to choose the arrows.
        guideTo(c.guideState);
        open(c.s);
        EXPECT_EQ(shop().NxtBtn->activeSelf(), c.next);
        EXPECT_EQ(shop().PrwBtn->activeSelf(), c.prev);
        EXPECT_EQ(firedOnGuide("PrewCar"), c.firesPrewCar);
    }
}

TEST_F(ShopScriptTest, GuideStepsFromTheLastCarsArrowToPlay) {
    own(4);
    ui().onboarding = true;
    guideTo("NextCar");
    open(2);
    shop().NextCar();  // onto the last car: the guide now points at the previous arrow
    EXPECT_TRUE(firedOnGuide("PrewCar"));
    EXPECT_FALSE(shop().NxtBtn->activeSelf());
    EXPECT_TRUE(shop().PrwBtn->activeSelf());

    // Firing the trigger only queues the change; this step moves the overlay into PrewCar, the
    // state the shop must find when the next car is shown.
    guide->step(0.01);
    ASSERT_EQ(guide->currentStateName(0), "PrewCar");
    guide->clearHistory();
    shop().PrewCar();  // a usable car shown while the guide points back: on to the play button
    EXPECT_TRUE(firedOnGuide("LastPlay"));

    // Without the guide the overlay is left alone.
    ui().onboarding = false;
    // guideTo() leaves an empty history, and the two steps below repeat the moves from car 2 to 3
    // and back that fired triggers above. With onboarding off they must fire none.
    guideTo("PrewCar");
    shop().NextCar();
    shop().PrewCar();
    EXPECT_TRUE(guide->history().empty());
}

TEST_F(ShopScriptTest, InstanceIsSetWhenTheShowroomFirstStarts) {
    // SetUp() has already built this shop, but building alone does not claim the instance; the
    // first activation of the showroom does.
    EXPECT_NE(ShopScript::Instance.get(), garage.shop.get());
    open(0);
    EXPECT_EQ(ShopScript::Instance.get(), garage.shop.get());
}

}  // namespace

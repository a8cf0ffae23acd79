// The car list: its entries' states on both paths, touching an entry, and the win screen's
// new-car offer button.
#include <string>

#include "GameFixture.h"
#include "garage/AllCarMenu.h"
#include "garage/CarTable.h"
#include "garage/ShopScript.h"
#include "garage/UnlockNewCars.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorControllerBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/GarageRig.h"

namespace {

// The real main menu with its services, plus a garage of our own; the menu controller's
// canvas animator is pointed at a test animator that only records triggers.
class CarListTest : public GameFixture {
protected:
    // Order matters here: the scene is launched and run for a frame first because the closing
    // lines write through UIController::Instance, and the garage is created between beginBuild and
    // endBuild so that its objects come up together.
    void SetUp() override {
        GameFixture::SetUp();
        launch();
        frames(1);
        engine->beginBuild();
        auto& canvas = pk::create("GarageCanvas");
        canvasAnim = canvas.add<pk::Animator>();
        // A single state and no transition on the trigger, so nothing uses up CarSelection and a
        // test can still find it set after a click.
        canvasAnim->setController(
            pk::AnimatorControllerBuilder("Canvas").trigger("CarSelection").state("Idle", 1.0, true).build());
        garage = scenes::buildGarage(canvas);
        engine->endBuild();
        UIController::Instance->canvasAnim = canvasAnim;
        UIController::Instance->onboarding = false;
        frames(1);
    }

    // Dereferences the instance without a check, so it can't be used once a test has destroyed the
    // progress store.
    DataManager& data() { return *DataManager::Instance; }
    AllCarMenu& list() { return *garage.carListMenu; }
    pk::SceneObject& entry(int i) { return list().cars[i]->object(); }
    // The list's ...ChildCount fields serve as child positions within an entry, not as totals.
    bool shown(int i, int childIndex) { return entry(i).child(childIndex).activeSelf(); }
    bool pressable(int i) { return entry(i).get<pk::Button>()->interactable; }
    // Counts the direct children that are switched on, the frame included: a car with 2 stars
    // gives 3.
    int starsShown(int i) {
        auto& stars = entry(i).child(list().starsChildCount);
        int n = 0;
        for (std::size_t k = 0; k < stars.childCount(); ++k) n += stars.child(k).activeSelf() ? 1 : 0;
        return n;
    }
    // Hides the list first so that the last setActive is a real change from hidden to shown, even
    // when the list was already open. The stored count is written before updateVariables reads it
    // back, and practice is set after that call so the argument has the last word.
    void showList(int owned, bool practice) {
        garage.carsList->setActive(false);
        store->setInt("UnlC", owned);
        data().updateVariables();
        data().practice = practice;
        garage.carsList->setActive(true);
        frames(1);
    }

    // Shared with UIController: the code under test sets the trigger on it, and the tests read and
    // reset it here.
    pk::Ref<pk::Animator> canvasAnim;
    scenes::Garage garage;
};

TEST_F(CarListTest, MainPathSplitsOwnedForSaleAndLaterCars) {
    data().totalCars = 3;  // entry 3 lies beyond the game's cars: it keeps its scene look
    showList(1, false);
    const auto& cars = CarTable::game().cars();
    // Entry 3 is included on purpose: its picture and name match the table although it lies past
    // totalCars, and just its state is left as built.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list().cars[i]->sprite(), cars[i].picture);
        EXPECT_EQ(entry(i).child(list().nameChildCount).get<pk::Text>()->text(), cars[i].name);
    }
    // Owned.
    EXPECT_TRUE(pressable(0));
    EXPECT_TRUE(shown(0, list().rankChildCount));
    EXPECT_TRUE(shown(0, list().starsChildCount));
    EXPECT_FALSE(shown(0, list().maskChildCount));
    EXPECT_FALSE(shown(0, list().lockedChildCount));
    EXPECT_EQ(starsShown(0), 1 + cars[0].stars) << "the frame and one icon per star";
    // Not owned: the next car in order is for sale, a later one locked, as in the showroom.
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(pressable(i));
        EXPECT_FALSE(shown(i, list().rankChildCount));
        EXPECT_FALSE(shown(i, list().starsChildCount));
        EXPECT_TRUE(shown(i, list().maskChildCount));
        // Entries count from 0, so the index equal to the number owned is the next car: with 1
        // owned, entry 1 is for sale and entry 2 is locked.
        EXPECT_EQ(shown(i, list().buyChildCount), i == 1);
        EXPECT_EQ(shown(i, list().lockedChildCount), i == 2);
    }
    // Beyond the cars: as built.
    EXPECT_FALSE(pressable(3));
    // Rank and lock showing together is a mix that neither an owned entry nor one for sale has,
    // which tells an untouched entry from a redrawn one.
    EXPECT_TRUE(shown(3, list().rankChildCount));
    EXPECT_TRUE(shown(3, list().lockedChildCount));
    EXPECT_FALSE(shown(3, list().maskChildCount));
    EXPECT_FALSE(shown(3, list().buyChildCount));
    EXPECT_EQ(starsShown(3), 1);
}

// Still one car owned, so entries 1 to 3 can owe their open state to practice alone.
TEST_F(CarListTest, PracticeOpensEveryCar) {
    showList(1, true);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(pressable(i));
        EXPECT_TRUE(shown(i, list().rankChildCount));
        EXPECT_TRUE(shown(i, list().starsChildCount));
        EXPECT_FALSE(shown(i, list().maskChildCount));
        EXPECT_FALSE(shown(i, list().buyChildCount));
        EXPECT_FALSE(shown(i, list().lockedChildCount));
        EXPECT_EQ(starsShown(i), 1 + CarTable::game().cars()[i].stars);
    }
}

TEST_F(CarListTest, RedrawsFollowOwnershipAndAttachTheBuyListenerOnce) {
    showList(1, false);
    // The second showing hides and reopens the list with nothing else changed; a listener added
    // each time would make the size below 2.
    showList(1, false);
    auto& buy = *entry(1).child(list().buyChildCount).get<pk::Button>();
    EXPECT_EQ(buy.onClick.size(), 1u) << "a listener per showing would pile up";
    EXPECT_TRUE(buy.click());
    EXPECT_EQ(data().unlockedcars, 1) << "the list's buy button does nothing by itself";

    showList(3, false);  // two cars bought since
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(pressable(i));
        EXPECT_TRUE(shown(i, list().rankChildCount));
        EXPECT_FALSE(shown(i, list().maskChildCount));
        EXPECT_FALSE(shown(i, list().buyChildCount)) << "a car bought is no longer offered";
        // The price sits under the mask, so it is checked through the hierarchy: a hidden mask
        // hides it whatever its own flag says.
        EXPECT_FALSE(entry(i).find("Mask/Price")->activeInHierarchy()) << "nor priced";
    }
    // With 3 owned the offer has moved on from entry 1 to entry 3.
    EXPECT_TRUE(shown(3, list().maskChildCount));
    EXPECT_TRUE(shown(3, list().buyChildCount));
    EXPECT_EQ(entry(3).find("Mask/Price")->get<pk::Text>()->text(), "1000");
}

TEST_F(CarListTest, TouchingAnEntryOpensTheCarSelectionOnThatCar) {
    store->setInt("UnlC", 4);
    data().updateVariables();
    showList(4, false);
    auto& uiSound = *AudioManager::Instance->audios[2];
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        // History and trigger are cleared every round, otherwise the first click's sound and
        // trigger would satisfy the checks for the later ones.
        uiSound.clearHistory();
        canvasAnim->resetTrigger("CarSelection");
        ASSERT_TRUE(garage.carListButtons[i - 1]->click());
        // Buttons are numbered from 1 and the showroom from 0, so button 4 selects car 3.
        EXPECT_EQ(data().selectedCarInShowroom, i - 1);
        EXPECT_TRUE(canvasAnim->isTriggerSet("CarSelection"));
        ASSERT_FALSE(uiSound.history().empty());
        EXPECT_EQ(uiSound.history().back().action, "oneshot");
    }
    EXPECT_EQ(store->getInt("SC"), 0) << "the list only picks the car on show";
}

TEST_F(CarListTest, CarMenuButtonRefusesNumbersThatAreNoCar) {
    // 2 is a marker: taken as car numbers, 0, -1 and 5 would give -1, -2 and 4, so any accepted
    // call would change it.
    data().selectedCarInShowroom = 2;
    for (int i : {0, -1, 5}) {
        SCOPED_TRACE(i);
        canvasAnim->resetTrigger("CarSelection");
        list().CarMenuButton(i);
        EXPECT_EQ(data().selectedCarInShowroom, 2);
        EXPECT_FALSE(canvasAnim->isTriggerSet("CarSelection"));
    }
    EXPECT_TRUE(pk::Log::contains("AllCarMenu: CarMenuButton(5) is not a car number"));
}

TEST_F(CarListTest, ListWithoutAProgressStoreIsLeftAlone) {
    pk::destroy(DataManager::Instance->object());
    frames(1);
    ASSERT_FALSE(DataManager::Instance);
    // Opened directly, since showList goes through the store that is now gone.
    garage.carsList->setActive(true);
    // 1 is a valid car number, which leaves the missing store as the sole reason for nothing to
    // happen.
    list().CarMenuButton(1);
    frames(1);
    EXPECT_TRUE(pk::Log::contains("AllCarMenu: the car list opened without a progress store"));
    EXPECT_FALSE(pressable(0));
}

// The win screen's offer, built as its template will be: a button with UnlockNewCars on it.
class NewCarOfferTest : public GameFixture {};

TEST_F(NewCarOfferTest, OfferButtonTakesThePlayerBackForTheNextCar) {
    launch(5);
    frames(2);
    auto* data = DataManager::Instance.get();
    ASSERT_NE(data, nullptr);
    // Given a value other than 0 so that the reset by the click can be seen.
    data->levelnumber = 5;
    engine->beginBuild();
    auto& get = pk::create("Get");
    auto& button = get.add<pk::Button>();
    scenes::wireNewCarOffer(get);
    engine->endBuild();
    frames(1);  // the offer's start attaches its click

    ASSERT_TRUE(button.click());
    // Flag and level number are checked before another frame runs: the click itself sets them,
    // while the scene change is looked for one frame later.
    EXPECT_TRUE(data->BackForCarBuy);
    EXPECT_EQ(data->levelnumber, 0);
    frames(1);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
    EXPECT_EQ(DataManager::Instance.get(), data) << "the progress store survives the way back";

    // The menu passes through the car list straight on to the showroom, on the next car to buy.
    frames(120);
    ASSERT_FALSE(engine->all<AllCarMenu>(true).empty());
    ASSERT_TRUE(ShopScript::Instance);
    EXPECT_TRUE(ShopScript::Instance->object().activeInHierarchy());
    // The owned count doubles as the index of the next car: with 1 owned, index 1 is the second
    // car.
    EXPECT_EQ(DataManager::Instance->selectedCarInShowroom, DataManager::Instance->unlockedcars);
    EXPECT_FALSE(DataManager::Instance->BackForCarBuy);
}

// Two cases share one run: an object that has no button when it is wired, then a proper button
// whose progress store disappears before the click.
TEST_F(NewCarOfferTest, OfferWithoutItsButtonOrProgressStoreIsHarmless) {
    launch(5);
    frames(1);
    engine->beginBuild();
    auto& bare = pk::create("NoButton");
    scenes::wireNewCarOffer(bare);
    auto& get = pk::create("Get");
    auto& button = get.add<pk::Button>();
    scenes::wireNewCarOffer(get);
    engine->endBuild();
    frames(1);
    EXPECT_TRUE(pk::Log::contains("carries no button"));
    EXPECT_TRUE(pk::Log::contains("UnlockNewCars: the offer's button is not set"));

    // Removed after the frame in which the offer attached its listener, so the click below does
    // reach the handler and meets the missing store there.
    pk::destroy(DataManager::Instance->object());
    frames(1);
    ASSERT_FALSE(DataManager::Instance);
    EXPECT_TRUE(button.click());
    frames(1);
    // Still on the level: without a store the handler must not load the main menu as it does in
    // the test above.
    EXPECT_EQ(engine->activeSceneIndex(), 5);
    EXPECT_TRUE(pk::Log::contains("UnlockNewCars: no progress store"));
}

}  // namespace

/*
 * Runs the showroom and its shop around one shared index, selectedCarInShowroom in the progress
 * store. The arrows change that index and call setAllCarOff, which brings it into range, redraws
 * model, picture, stars, price and buttons, and ends with SetPowers for the name and rating bars.
 * Showing an owned car also selects it for play. GetCar buys the next car in order, commits coins
 * and ownership together and shows a notice. While the first-run guide is active, the same steps
 * also fire its animator triggers.
 */
#include "garage/ShopScript.h"

#include <algorithm>
#include <string>

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "frontend/UIController.h"
#include "garage/CarTable.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

namespace {

// The tutorial overlay's animator while the first-run guide runs; null otherwise.
pk::Animator* tutorial() {
    UIController* menu = UIController::Instance.get();
    // OnBoardingAnim may be unset too, so callers test the result even while onboarding is on.
    if (!menu || !menu->onboarding) return nullptr;
    return menu->OnBoardingAnim.get();
}

// Looks at animator layer 0. A null animator counts as being in no state, so callers need no test
// of their own.
bool tutorialIn(pk::Animator* anim, const char* state) { return anim && anim->currentStateName(0) == state; }

// Scene data that was never wired shows as a log line, not as a broken showroom.
void setShown(const pk::Ref<pk::SceneObject>& o, bool shown, const char* what) {
    if (auto* p = o.get()) {
        p->setActive(shown);
    } else {
        pk::Log::error(std::string("ShopScript: ") + what + " is not set");
    }
}

}  // namespace

// An index outside the table gives 0, the same as a free car, so a 0 does not show that the car
// exists.
int ShopScript::carPrice(int index) {
    const CarSpec* car = CarTable::game().car(index);
    return car ? car->price : 0;
}

void ShopScript::start() {
    // Set in start, so nothing should count on Instance before start has run.
    Instance = this;
    setAllCarOff();
}

void ShopScript::onEnable() {
    DataManager* data = DataManager::Instance.get();
    if (!data) {
        pk::Log::error("ShopScript: the showroom opened without a progress store; nothing shown");
        return;
    }
    // Must come before the index is read below, because it may pull an index that is out of range
    // back to a real car and store it.
    setAllCarOff();

    pk::Animator* guide = tutorial();
    const int s = data->selectedCarInShowroom;
    // The arrows follow the position in the list. With totalCars at 5, index 4 hides NxtBtn, 1 to
    // 3 show both arrows, and 0 hides PrwBtn.
    if (s + 1 == data->totalCars) {
        if (guide) {
            guide->setTrigger("PrewCar");
            setShown(PrwBtn, true, "PrwBtn");
        }
        setShown(NxtBtn, false, "NxtBtn");
        setShown(PrwBtn, true, "PrwBtn");
    } else if (s != 0) {
        setShown(NxtBtn, true, "NxtBtn");
        setShown(PrwBtn, true, "PrwBtn");
    } else {
        setShown(PrwBtn, false, "PrwBtn");
        setShown(NxtBtn, true, "NxtBtn");
    }

    SetPowers();

    // During the guide only the arrow the overlay points at stays visible.
    if (guide) {
        if (!tutorialIn(guide, "NextCar")) setShown(NxtBtn, false, "NxtBtn");
        if (!tutorialIn(guide, "PrewCar")) setShown(PrwBtn, false, "PrwBtn");
    }
}

void ShopScript::setAllCarOff() {
    DataManager* data = DataManager::Instance.get();
    if (!data) {
        pk::Log::error("ShopScript: no progress store to redraw the showroom from");
        return;
    }
    // Every index below must name a car: one outside the range would select a car that
    // does not exist for the next level.
    const int last = std::max(data->totalCars, 1) - 1;
    // The floor of one car keeps last at 0 or more, as clamp needs a lower limit no higher than
    // the upper one. With five cars, 7 becomes 4 and -1 becomes 0. The result goes back into the
    // store, so later readers see it too.
    if (data->selectedCarInShowroom < 0 || data->selectedCarInShowroom > last) {
        const int fixed = std::clamp(data->selectedCarInShowroom, 0, last);
        pk::Log::error("ShopScript: showroom index " + std::to_string(data->selectedCarInShowroom) +
                       " is not a car; showing car " + std::to_string(fixed));
        data->selectedCarInShowroom = fixed;
    }
    const int s = data->selectedCarInShowroom;
    const auto index = static_cast<std::size_t>(s);

    // Everything is switched off before the current car's parts are switched on, so nothing of the
    // car shown before remains.
    for (auto& star : Stars)
        if (star) star->setActive(false);

    if (ShowCars) {
        const std::size_t models = ShowCars->childCount();
        for (std::size_t i = 0; i < models; ++i) {
            ShowCars->child(i).setActive(false);
            if (i < carimages.size() && carimages[i]) carimages[i]->setActive(false);
        }
        // A car may exist in the store without a model or a picture; each gap is logged and the
        // rest of the redraw goes on.
        if (index < models) {
            ShowCars->child(index).setActive(true);
        } else {
            pk::Log::error("ShopScript: no model for car " + std::to_string(s));
        }
    } else {
        pk::Log::error("ShopScript: ShowCars is not set");
    }
    if (index < carimages.size() && carimages[index]) {
        carimages[index]->setActive(true);
    } else {
        pk::Log::error("ShopScript: no picture for car " + std::to_string(s));
    }

    if (!Stars.empty() && Stars[0]) Stars[0]->setActive(true);
    // Cars 0 to 2 show one star, and cars from index 3 on show two if the scene has a second.
    if (s >= 3 && Stars.size() > 1 && Stars[1]) Stars[1]->setActive(true);

    // Ownership is a count, not a list: with unlockedcars at 3, cars 0 to 2 are owned. Practice
    // mode treats whichever car is shown as owned.
    if (data->practice || s < data->unlockedcars) {
        setShown(Lock, false, "Lock");
        setShown(lockImg, false, "lockImg");
        if (Price) Price->object().setActive(false);
        // Ends the guide's step back once it lands on a car that can be driven. tutorialIn is
        // false for a null guide, so the trigger is never set through one.
        if (pk::Animator* guide = tutorial(); tutorialIn(guide, "PrewCar")) guide->setTrigger("LastPlay");
        setShown(PlayBtn, true, "PlayBtn");
        setShown(BuyBtn, false, "BuyBtn");
        setShown(LockBtn, false, "LockBtn");
        // Stopping at an owned car is enough to select it, with no press of a button. A car not
        // owned skips this, so SC keeps the last owned choice while the player looks further.
        pk::settings().setInt("SC", s);
        data->updateVariables();
    } else {
        setShown(lockImg, true, "lockImg");
        setShown(Lock, true, "Lock");
        if (Price) Price->object().setActive(true);
        setShown(PlayBtn, false, "PlayBtn");
        // Just the first unowned car can be bought; those after it show LockBtn until their turn
        // comes. With unlockedcars at 3, that is car 3 for sale and 4 onwards locked.
        if (s == data->unlockedcars) {
            setShown(LockBtn, false, "LockBtn");
            setShown(BuyBtn, true, "BuyBtn");
        } else {
            setShown(BuyBtn, false, "BuyBtn");
            setShown(LockBtn, true, "LockBtn");
        }
        // The number comes from the car table, the price picture from the scene's prices list, so
        // both need an entry for a new car.
        if (PriceText) PriceText->setText(std::to_string(carPrice(s)));
        if (Price && index < prices.size()) {
            Price->setSprite(prices[index]);
        } else {
            pk::Log::error("ShopScript: no price picture for car " + std::to_string(s));
        }
    }

    // Called after the index has been brought into range, since SetPowers reads it from the store
    // again.
    SetPowers();
}

void ShopScript::SetPowers() {
    DataManager* data = DataManager::Instance.get();
    if (!data) return;
    const int s = data->selectedCarInShowroom;
    const CarSpec* entry = CarTable::game().car(s);
    if (!entry) return;  // not in the car table: keep the last car's ratings
    const CarSpec& car = *entry;
    // Points at one of three sprite fields. Anything but FerrariTab and asatonTab ends at
    // porcheTab, which suits the names readCar lets through.
    const std::string* tab = car.tab == "FerrariTab" ? &FerrariTab : car.tab == "asatonTab" ? &asatonTab : &porcheTab;

    if (CarName) CarName->setText(car.name);
    if (Tab) Tab->setSprite(*tab);
    // The pairs hold the addresses of the scene references, so an unset slider is skipped while
    // the others still get their values. The fills below work the same way.
    const std::pair<pk::Ref<pk::Slider>*, float> bars[] = {
        {&Acceleration, car.acceleration.value}, {&Brake, car.brake.value}, {&Handeling, car.handling.value}, {&Suspention, car.suspension.value}};
    for (const auto& [bar, value] : bars)
        if (*bar) (*bar)->setValue(value);
    const std::pair<pk::Ref<pk::Image>*, pk::Color> fills[] = {
        {&AccelerationC, car.acceleration.band}, {&BrekeC, car.brake.band}, {&HandelingC, car.handling.band}, {&SuspentionC, car.suspension.band}};
    for (const auto& [fill, colour] : fills)
        if (*fill) (*fill)->setColor(colour);
}

void ShopScript::NextCar() {
    DataManager* data = DataManager::Instance.get();
    if (!data) {
        pk::Log::error("ShopScript: NextCar without a progress store");
        return;
    }
    // A reference into the store: changing s moves the showroom itself, and setAllCarOff then
    // reads the new index from there.
    int& s = data->selectedCarInShowroom;
    if (s + 1 < data->totalCars) {
        setShown(PrwBtn, true, "PrwBtn");
        s = s + 1;
        // Tested after the step, so the arrow goes as the last car arrives. With five cars,
        // stepping from 3 to 4 makes s + 1 equal to 5 and hides NxtBtn.
        if (s + 1 == data->totalCars) {
            if (pk::Animator* guide = tutorial()) {
                guide->setTrigger("PrewCar");
                setShown(NxtBtn, false, "NxtBtn");
                setShown(PrwBtn, true, "PrwBtn");
            }
            setShown(NxtBtn, false, "NxtBtn");
        }
    }
    // Redraws even when the index could not move, so a press at the end of the list shows the same
    // car again.
    setAllCarOff();
}

void ShopScript::PrewCar() {
    DataManager* data = DataManager::Instance.get();
    if (!data) {
        pk::Log::error("ShopScript: PrewCar without a progress store");
        return;
    }
    int& s = data->selectedCarInShowroom;
    if (s > 0) {
        // After a step back there is a car ahead again, so NxtBtn returns; PrwBtn goes when the
        // step reaches car 0.
        setShown(NxtBtn, true, "NxtBtn");
        s = s - 1;
        if (s == 0) setShown(PrwBtn, false, "PrwBtn");
    }
    setAllCarOff();
}

void ShopScript::GetCar() {
    DataManager* data = DataManager::Instance.get();
    if (!data) {
        pk::Log::error("ShopScript: GetCar without a progress store; nothing bought");
        return;
    }
    const int s = data->selectedCarInShowroom;
    // Cars are owned strictly in order: only the next one may be bought, once.
    if (s != data->unlockedcars || s >= data->totalCars) {
        pk::Log::error("ShopScript: car " + std::to_string(s) + " is not the next car for sale; nothing bought");
        return;
    }

    // Played before the coins are compared, so the sound is heard when the player cannot afford
    // the car too.
    if (AudioManager::Instance) AudioManager::Instance->PlayUIAudio(AudioManager::Instance->BuyButtonSound);

    const int price = carPrice(s);
    // Starts as the refusal and is switched to Sucess only after the purchase has been carried
    // out.
    const pk::Template* notice = &CoinsNotEnough;
    // Having exactly the price is enough: 500 coins buy a car at 500 and leave 0.
    if (data->coinsCount >= price) {
        auto& store = pk::settings();
        data->coinsCount = data->coinsCount - price;
        // One commit: a kill mid-purchase keeps the coins and the car together, or neither.
        store.batch([&] {
            store.setInt("Coins", data->coinsCount);
            store.setInt("UnlC", store.getInt("UnlC") + 1);
            // Worked out from the count raised one line above, so it relies on getInt returning a
            // value just set inside the batch. With UnlC at 3, the count becomes 4 and SC becomes
            // 3, the index of the new car.
            store.setInt("SC", store.getInt("UnlC") - 1);
        });
        setShown(PlayBtn, true, "PlayBtn");
        setShown(BuyBtn, false, "BuyBtn");
        // Kept after the batch, so that anything it takes from the settings already includes the
        // purchase.
        data->updateVariables();
        setShown(Lock, false, "Lock");
        setShown(lockImg, false, "lockImg");
        notice = &Sucess;
    }

    // By now a purchase is complete and stays so; an unset notice or parent costs the player just
    // the message.
    if (!*notice || !Body) {
        pk::Log::error("ShopScript: the purchase notice or its parent is not set");
        return;
    }
    // The engine times the destroy, so the notice keeps its second when the showroom closes.
    pk::destroy(pk::instantiate(*notice, Body.get()), kNoticeSeconds);
}

// The strings are the names by which members are found from outside, odd spellings included, so
// renaming a member does not by itself call for changing its string.
void ShopScript::reflect(pk::Reflector<ShopScript>& r) {
    r.method("NextCar", &ShopScript::NextCar)
        .method("PrewCar", &ShopScript::PrewCar)
        .method("GetCar", &ShopScript::GetCar)
        .field("Sucess", &ShopScript::Sucess)
        .field("CoinsNotEnough", &ShopScript::CoinsNotEnough)
        .field("Body", &ShopScript::Body)
        .field("Lock", &ShopScript::Lock)
        .field("ShowCars", &ShopScript::ShowCars)
        .field("lockImg", &ShopScript::lockImg)
        .field("prices", &ShopScript::prices)
        .field("Price", &ShopScript::Price)
        .field("PriceText", &ShopScript::PriceText)
        .field("CarName", &ShopScript::CarName)
        .field("Acceleration", &ShopScript::Acceleration)
        .field("Brake", &ShopScript::Brake)
        .field("Handeling", &ShopScript::Handeling)
        .field("Suspention", &ShopScript::Suspention)
        .field("AccelerationC", &ShopScript::AccelerationC)
        .field("BrekeC", &ShopScript::BrekeC)
        .field("HandelingC", &ShopScript::HandelingC)
        .field("SuspentionC", &ShopScript::SuspentionC)
        .field("Tab", &ShopScript::Tab)
        .field("FerrariTab", &ShopScript::FerrariTab)
        .field("porcheTab", &ShopScript::porcheTab)
        .field("asatonTab", &ShopScript::asatonTab)
        .field("carimages", &ShopScript::carimages)
        .field("Stars", &ShopScript::Stars)
        .field("PlayBtn", &ShopScript::PlayBtn)
        .field("BuyBtn", &ShopScript::BuyBtn)
        .field("LockBtn", &ShopScript::LockBtn)
        .field("NxtBtn", &ShopScript::NxtBtn)
        .field("PrwBtn", &ShopScript::PrwBtn);
}

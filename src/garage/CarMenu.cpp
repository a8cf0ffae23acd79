/*
 * Fills the car grid from the progress store and acts on a touched entry. setUpGrid redraws
 * captions, covers and tabs when the grid is enabled. getCar then either selects an open car and
 * stays on the grid, or stores the index in selectedCarInShowroom, shows the showroom and switches
 * its own object off. NextBtn makes the same handover with the car already selected. The arrow
 * handlers just set flags, which update turns into small scroll steps.
 */
#include "garage/CarMenu.h"

#include <optional>

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "garage/CarTable.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Settings.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace {
using pk::setActive;
// The price caption of a car of the car table; cars beyond it keep the label they were authored with.
std::optional<std::string> fixedLabel(int i) {
    // priceLabel gives OPEN for a price of 0, so a free car reads OPEN even while its lock cover
    // is still on.
    if (const CarSpec* car = CarTable::game().car(i)) return car->priceLabel();
    return std::nullopt;
}
}  // namespace

void CarMenu::awake() { Instance = this; }

// Repeats the fill done in onEnable. setUpGrid works from the store alone, so a second run on the
// same data changes nothing.
void CarMenu::start() { setUpGrid(); }

void CarMenu::onEnable() {
    // getCar and NextBtn switch one model on and leave the others as they are, so the models are
    // cleared here before the next choice.
    if (ShowCars)
        for (auto& model : ShowCars->children()) model->setActive(false);
    setUpGrid();
}

void CarMenu::setLabel(int i, const std::string& label) {
    // The counts in the store and the length of carList are independent, so an index without an
    // entry is passed over quietly, here and in the two setters below.
    if (i < 0 || i >= static_cast<int>(carList.size()) || !carList[i]) return;
    pk::SceneObject& entry = *carList[i];
    if (entry.childCount() < 1 || entry.child(0).childCount() < 1) return;
    if (auto* text = entry.child(0).child(0).get<pk::Text>()) text->setText(label);
}

void CarMenu::setLockCover(int i, bool shown) {
    if (i < 0 || i >= static_cast<int>(carList.size()) || !carList[i]) return;
    if (carList[i]->childCount() > 1) carList[i]->child(1).setActive(shown);
}

void CarMenu::setTab(int i, const std::string& sprite) {
    if (i < 0 || i >= static_cast<int>(carList.size()) || !carList[i]) return;
    if (carList[i]->childCount() > 2)
        if (auto* image = carList[i]->child(2).get<pk::Image>()) image->setSprite(sprite);
}

void CarMenu::setAllTabs(const std::string& sprite) {
    for (int i = 0; i < static_cast<int>(carList.size()); ++i) setTab(i, sprite);
}

void CarMenu::setUpGrid() {
    auto* data = DataManager::Instance.get();
    if (!data) {
        pk::Log::error("CarMenu: no progress store to set the car grid up from");
        return;
    }
    // Clearing the tabs first leaves at most one marked, whichever entry was marked before.
    setAllTabs(unSelectedTab);
    setTab(data->selectedcar, selectedTab);
    // The passes overwrite each other, so their order matters: lock and price the whole range,
    // then open the owned cars. With totalCars 5 and unlockedcars 2, entries 0 and 1 end as OPEN
    // and 2 to 4 stay covered.
    for (int i = 0; i < data->totalCars; ++i) {
        setLockCover(i, true);
        if (const auto label = fixedLabel(i)) setLabel(i, *label);
    }
    for (int i = 0; i < data->unlockedcars; ++i) {
        setLabel(i, "OPEN");
        setLockCover(i, false);
    }
    if (data->practice)
        for (int i = 0; i < data->totalCars; ++i) {
            setLabel(i, "OPEN");
            setLockCover(i, false);
        }
}

void CarMenu::getCar(int i) {
    // Hidden before the checks, so a call that returns early leaves none of these four showing.
    setActive(Black, false);
    setActive(BuyButton, false);
    setActive(PlayButton, false);
    setActive(LockTab, false);
    auto* data = DataManager::Instance.get();
    if (!data) {
        pk::Log::error("CarMenu: no progress store to select car " + std::to_string(i) + " in");
        return;
    }
    if (i < 0) {
        pk::Log::error("CarMenu: no car " + std::to_string(i));
        return;
    }
    if (data->practice) {
        for (int c = 0; c < data->totalCars; ++c) {
            setLabel(c, "OPEN");
            setLockCover(c, false);
        }
        // In practice mode an index below totalCars goes on to the selection at the end, whatever
        // unlockedcars says; one beyond it selects nothing.
        if (i >= data->totalCars) return;
    } else if (i >= data->unlockedcars) {
        setActive(Lock, true);
        setActive(ShowRoom, true);
        if (auto* canvas = pk::find("Canvas"))
            if (auto* anim = canvas->get<pk::Animator>()) anim->setTrigger("ShowRoom");
        if (ShowCars && i < static_cast<int>(ShowCars->childCount())) ShowCars->child(i).setActive(true);
        data->selectedCarInShowroom = i;
        // Cars are sold in order, so just the first unowned one can be bought. With unlockedcars
        // at 3, car 3 shows BuyButton and car 4 shows LockTab.
        setActive(i == data->unlockedcars ? BuyButton : LockTab, true);
        if (PriceImage && i < static_cast<int>(prices.size())) PriceImage->setSprite(prices[i]);
        setActive(ShowRoomUI, true);
        object().setActive(false);
        return;
    }
    // The choice is written before updateVariables runs, so that anything the call takes from the
    // settings is already the new value.
    pk::settings().setInt("SC", i);
    data->updateVariables();
    data->selectedCarInShowroom = i;
    setAllTabs(unSelectedTab);
    setTab(i, selectedTab);
    setActive(PlayButton, true);
}

void CarMenu::NextBtn() {
    if (AudioManager::Instance) AudioManager::Instance->ButtonClick();
    setActive(Black, false);
    if (PriceImage) PriceImage->setSprite("");
    setActive(BuyButton, false);
    setActive(PlayButton, true);
    setActive(Lock, false);
    setActive(ShowRoom, true);
    auto* data = DataManager::Instance.get();
    if (data) {
        data->selectedCarInShowroom = data->selectedcar;
        // The index comes from stored progress, so it is checked at both ends before a model is
        // looked up.
        if (ShowCars && data->selectedcar >= 0 && data->selectedcar < static_cast<int>(ShowCars->childCount()))
            ShowCars->child(data->selectedcar).setActive(true);
    }
    setActive(ShowRoomUI, true);
    object().setActive(false);
}

void CarMenu::update() {
    if (!scrollLeft && !scrollRight) return;  // no search of the grid while no arrow is held
    auto* view = object().getInChildren<pk::ScrollRect>();
    if (!view) return;
    float p = view->horizontalNormalizedPosition();
    // The limits keep a step inside the 0 to 1 range: 0.99 may still rise to 1.00, but anything
    // above it stays put.
    if (scrollLeft && p <= 0.99f) p += 0.01f;
    if (scrollRight && p >= 0.01f) p -= 0.01f;
    if (p != view->horizontalNormalizedPosition()) view->setHorizontalNormalizedPosition(p);
}

void CarMenu::ScrollLeft() { scrollLeft = true; }
void CarMenu::ScrollRight() { scrollRight = true; }
// Clears both flags, so one release handler serves either arrow.
void CarMenu::fUp() {
    scrollLeft = false;
    scrollRight = false;
}

void CarMenu::reflect(pk::Reflector<CarMenu>& r) {
    r.method("getCar", &CarMenu::getCar)
        .method("NextBtn", &CarMenu::NextBtn)
        .method("ScrollLeft", &CarMenu::ScrollLeft)
        .method("ScrollRight", &CarMenu::ScrollRight)
        .method("fUp", &CarMenu::fUp)
        .field("carList", &CarMenu::carList)
        .field("Black", &CarMenu::Black)
        .field("ShowRoom", &CarMenu::ShowRoom)
        .field("ShowRoomUI", &CarMenu::ShowRoomUI)
        .field("selectedTab", &CarMenu::selectedTab)
        .field("unSelectedTab", &CarMenu::unSelectedTab);
}

/*
 * Draws the car list from the progress store at every enabling and passes a pressed car on to the
 * car selection. refresh finds each entry's parts by child index and gives the entry one of three
 * looks: owned, next for sale, or locked. On the practice path the owned look goes to every car
 * the store counts. CarMenuButton then triggers the menu's animator and leaves the chosen car in
 * the store.
 */
#include "garage/AllCarMenu.h"

#include <string>

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "frontend/UIController.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace {

// Child `index` of an entry, or null with a log line when the entry lacks it.
pk::SceneObject* part(pk::SceneObject& entry, int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < entry.childCount()) return &entry.child(index);
    pk::Log::error("AllCarMenu: entry \"" + entry.path() + "\" has no child " + std::to_string(index));
    return nullptr;
}

void show(pk::SceneObject& entry, int index, bool shown) {
    // A missing part is logged by part() and passed over, so the rest of the entry is still drawn.
    if (pk::SceneObject* o = part(entry, index)) o->setActive(shown);
}

void makePressable(pk::Image& entry) {
    if (auto* button = entry.object().get<pk::Button>()) button->interactable = true;
}

}  // namespace

void AllCarMenu::onEnable() { refresh(); }

void AllCarMenu::refresh() {
    DataManager* data = DataManager::Instance.get();
    if (!data) {
        pk::Log::error("AllCarMenu: the car list opened without a progress store; left as it is");
        return;
    }
    // One listener id per entry, with 0 for none yet. The list only grows, so ids from earlier
    // showings survive and keep a button from getting a second listener.
    if (buyListeners_.size() < cars.size()) buyListeners_.resize(cars.size(), 0);

    for (std::size_t i = 0; i < cars.size(); ++i) {
        pk::Image* entryImage = cars[i].get();
        if (!entryImage) {
            pk::Log::error("AllCarMenu: car entry " + std::to_string(i) + " is not set");
            continue;
        }
        pk::SceneObject& entry = entryImage->object();
        const int car = static_cast<int>(i);

        // Images and names are matched to entries by position; an entry beyond the end of either
        // list keeps the picture or text it already has.
        if (i < CarsImages.size()) entryImage->setSprite(CarsImages[i]);
        if (pk::SceneObject* name = part(entry, nameChildCount)) {
            if (auto* text = name->get<pk::Text>(); text && i < CarsName.size()) text->setText(CarsName[i]);
        }

        // With 3 unlocked cars of 10, entries 0 to 2 are owned, entry 3 is for sale and 4 to 9 are
        // locked. Entries from 10 on get only their picture and name.
        if (!data->practice) {
            if (car < data->unlockedcars) {
                makePressable(*entryImage);
                show(entry, rankChildCount, true);
                show(entry, starsChildCount, true);
                show(entry, maskChildCount, false);
                show(entry, lockedChildCount, false);
                // A car bought since the last showing is no longer for sale here either.
                show(entry, buyChildCount, false);
                showStars(entry, i);
            } else if (car < data->totalCars) {
                // As the showroom has it: only the next car in order can be bought, the later
                // ones are locked until then.
                const bool next = car == data->unlockedcars;
                // Each branch sets all five parts, because an entry still has the look of the last
                // showing and may have changed state since.
                show(entry, rankChildCount, false);
                show(entry, starsChildCount, false);
                show(entry, lockedChildCount, !next);
                show(entry, maskChildCount, true);
                show(entry, buyChildCount, next);
                // Once per entry: the list is redrawn at every showing.
                if (pk::SceneObject* buy = part(entry, buyChildCount); buy && buyListeners_[i] == 0) {
                    if (auto* button = buy->get<pk::Button>()) {
                        // The listener holds a Ref and tests it, since the button may still be
                        // pressed after this component is gone.
                        pk::Ref<AllCarMenu> self(this);
                        buyListeners_[i] = button->onClick.addListener([self] {
                            if (self) self->BuyOnClick();
                        });
                    }
                }
            }
        } else if (car < data->totalCars) {
            // The number of unlocked cars is not consulted here, so nothing is locked or for sale
            // on this path.
            makePressable(*entryImage);
            show(entry, rankChildCount, true);
            show(entry, starsChildCount, true);
            show(entry, maskChildCount, false);
            show(entry, lockedChildCount, false);
            show(entry, buyChildCount, false);
            showStars(entry, i);
        }
    }
}

void AllCarMenu::showStars(pk::SceneObject& entry, std::size_t car) {
    pk::SceneObject* stars = part(entry, starsChildCount);
    if (!stars || car >= starsCount.size()) return;
    // Icons start at child 1, and child 0 is left alone. A count of 3 therefore needs four
    // children; with only three, icons 1 and 2 light up and the third is logged.
    for (int k = 1; k <= starsCount[car]; ++k) {
        if (static_cast<std::size_t>(k) >= stars->childCount()) {
            pk::Log::error("AllCarMenu: the stars of \"" + entry.path() + "\" have no icon " + std::to_string(k));
            return;
        }
        stars->child(k).setActive(true);
    }
}

void AllCarMenu::CarMenuButton(int i) {
    DataManager* data = DataManager::Instance.get();
    if (!data) {
        pk::Log::error("AllCarMenu: CarMenuButton without a progress store");
        return;
    }
    // Entries count from 1; anything else would put a car that does not exist on show.
    if (i < 1 || i > data->totalCars) {
        pk::Log::error("AllCarMenu: CarMenuButton(" + std::to_string(i) + ") is not a car number");
        return;
    }
    if (AudioManager::Instance) AudioManager::Instance->ButtonClick();
    if (UIController::Instance && UIController::Instance->canvasAnim) {
        UIController::Instance->canvasAnim->setTrigger("CarSelection");
    } else {
        pk::Log::error("AllCarMenu: no menu canvas animator to open the car selection");
    }
    // Buttons count from 1 and the store from 0, as refresh does: button 4 selects car 3. The
    // choice is recorded even when there was no animator to open the panel.
    data->selectedCarInShowroom = i - 1;
}

void AllCarMenu::BuyOnClick() {}

void AllCarMenu::reflect(pk::Reflector<AllCarMenu>& r) {
    r.method("CarMenuButton", &AllCarMenu::CarMenuButton)
        .method("BuyOnClick", &AllCarMenu::BuyOnClick)
        .field("cars", &AllCarMenu::cars)
        .field("CarsImages", &AllCarMenu::CarsImages)
        .field("CarsName", &AllCarMenu::CarsName)
        .field("starsCount", &AllCarMenu::starsCount)
        .field("nameChildCount", &AllCarMenu::nameChildCount)
        .field("starsChildCount", &AllCarMenu::starsChildCount)
        .field("rankChildCount", &AllCarMenu::rankChildCount)
        .field("maskChildCount", &AllCarMenu::maskChildCount)
        .field("buyChildCount", &AllCarMenu::buyChildCount)
        .field("lockedChildCount", &AllCarMenu::lockedChildCount);
}

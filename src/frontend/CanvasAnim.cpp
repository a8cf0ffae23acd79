/*
 * Shows and hides the menu's panels and steps the showroom from car to car. A car change runs in
 * two halves: NextCarAnim stores the direction and fires the animation, then NextChangeCar hides
 * the showroom and has ShopScript change the car; sshowRoom brings the showroom back. CarsList and
 * CarSelectionMenu also read the progress store and can move straight on to the next page. The
 * shared singletons are looked up at each use, and the handlers allow for their absence.
 */
#include "frontend/CanvasAnim.h"

#include <utility>

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "frontend/UIController.h"
#include "garage/MainMenuSlider.h"
#include "garage/ShopScript.h"

namespace {
using pk::setActive;
bool tutorialRunning() { return UIController::Instance && UIController::Instance->onboarding; }
void playAudio(const pk::ClipRef& clip) {
    if (AudioManager::Instance) AudioManager::Instance->PlayAudio(clip);
}
void changeMenu(int i) {
    if (!MainMenuSlider::Instance) {
        pk::Log::error("CanvasAnim: no MainMenuSlider to switch the mode page to " + std::to_string(i));
        return;
    }
    MainMenuSlider::Instance->changeMenu(i);
}
}  // namespace

pk::Animator* CanvasAnim::canvasAnimator() const {
    if (UIController::Instance && UIController::Instance->canvasAnim) return UIController::Instance->canvasAnim.get();
    return object().get<pk::Animator>();
}

pk::Animator* CanvasAnim::tutorialAnimator() const {
    return UIController::Instance ? UIController::Instance->OnBoardingAnim.get() : nullptr;
}

void CanvasAnim::LevelMenu() {
    setActive(body, false);
    setActive(CarUi, false);
    setActive(levelUI, true);
}

void CanvasAnim::Practice() {
    setActive(PLevels, true);
    setActive(body, false);
    setActive(CarUi, false);
    setActive(carsList, false);
}

void CanvasAnim::CarsList() {
    setActive(body, false);
    setActive(levelUI, false);
    setActive(PLevels, false);
    setActive(ShowroomUI, false);
    setActive(carsList, true);
    auto* data = DataManager::Instance.get();
    if (data && (data->BackForCarBuy || data->levelnumber >= 1)) {
        // With no level pending, the showroom is set to the first car still locked: cars count
        // from 0, so with 3 unlocked, 0 to 2 are owned and 3 is selected.
        if (data->levelnumber <= 0) data->selectedCarInShowroom = data->unlockedcars;
        if (auto* anim = canvasAnimator()) anim->setTrigger("CarSelection");
        // Cleared once acted on, so the next opening of the list stays on the list. The level
        // number is left as it is, because CarSelectionMenu still has to read it.
        data->BackForCarBuy = false;
    }
}

void CanvasAnim::CarSelectionMenu() {
    setActive(body, false);
    setActive(levelUI, false);
    setActive(PLevels, false);
    setActive(carsList, false);
    setActive(ShowroomUI, true);
    auto* data = DataManager::Instance.get();
    if (data && data->levelnumber >= 1) {
        // Zeroed before the level list is asked for, so a pending level redirects this menu once
        // and a later visit stays here.
        data->levelnumber = 0;
        if (!UIController::Instance) return;
        if (data->practice)
            UIController::Instance->showPracLevelUi();
        else
            UIController::Instance->showLevelUi();
    }
}

void CanvasAnim::sshowRoom() {
    // The guide's arrow rule is for a showroom opening. Applied again when the showroom comes
    // back after a car change, it would hide the previous-car arrow the guide has just
    // pointed at, and the guide could never be finished.
    const bool afterCarChange = std::exchange(returningFromCarChange_, false);
    // The flag was read and cleared in one step above, whether or not the guide runs, so a car
    // change exempts only the next showing.
    if (tutorialRunning() && !afterCarChange) {
        auto* shop = ShopScript::Instance.get();
        if (shop) {
            setActive(shop->NxtBtn, true);
            setActive(shop->PrwBtn, false);
        }
        if (auto* tutorial = tutorialAnimator()) tutorial->setTrigger("NextCar");
        auto* data = DataManager::Instance.get();
        // The last car has no next one, so the arrows swap: with 5 cars, index 4 shows only the
        // previous arrow. This must follow the default arrows set above, which it overrides.
        if (shop && data && data->selectedCarInShowroom >= data->totalCars - 1) {
            setActive(shop->PrwBtn, true);
            setActive(shop->NxtBtn, false);
        }
    }
    setActive(showRoom, true);
    if (auto* own = object().get<pk::Animator>()) own->setTrigger("ShowRoom");
}

void CanvasAnim::ParkingLot() {
    PlaySound();
    changeMenu(0);
}

void CanvasAnim::Shipyard() {
    PlaySound();
    changeMenu(1);
}

void CanvasAnim::City() {
    PlaySound();
    changeMenu(2);
}

void CanvasAnim::NextCarAnim(bool next) {
    if (tutorialRunning()) {
        auto* tutorial = tutorialAnimator();
        if (next) {
            // After a step forward the guide leaves only the previous arrow, so the player's next
            // step has to be back; that step fires "TappedPC" instead.
            if (tutorial) tutorial->setTrigger("PrewCar");
            if (auto* shop = ShopScript::Instance.get()) {
                setActive(shop->NxtBtn, false);
                setActive(shop->PrwBtn, true);
            }
        } else if (tutorial) {
            tutorial->setTrigger("TappedPC");
        }
    }
    // Stored before the trigger fires, because NextChangeCar takes its direction from this field
    // and has no argument of its own.
    nextCar = next;
    if (auto* anim = canvasAnimator()) anim->setTrigger("Changecar");
}

void CanvasAnim::NextChangeCar() {
    // Set ahead of the shop check, so the next sshowRoom counts as a return even when there was no
    // shop to change the car in.
    returningFromCarChange_ = true;
    setActive(showRoom, false);
    playAudio(shripsoud);
    if (!ShopScript::Instance) {
        pk::Log::error("CanvasAnim: no car shop to change the car in");
        return;
    }
    if (nextCar)
        ShopScript::Instance->NextCar();
    else
        ShopScript::Instance->PrewCar();
}

void CanvasAnim::PlaySound() { playAudio(Clip); }

void CanvasAnim::reflect(pk::Reflector<CanvasAnim>& r) {
    r.method("LevelMenu", &CanvasAnim::LevelMenu)
        .method("Practice", &CanvasAnim::Practice)
        .method("CarsList", &CanvasAnim::CarsList)
        .method("CarSelectionMenu", &CanvasAnim::CarSelectionMenu)
        .method("sshowRoom", &CanvasAnim::sshowRoom)
        .method("ParkingLot", &CanvasAnim::ParkingLot)
        .method("Shipyard", &CanvasAnim::Shipyard)
        .method("City", &CanvasAnim::City)
        .method("NextCarAnim", &CanvasAnim::NextCarAnim)
        .method("NextChangeCar", &CanvasAnim::NextChangeCar)
        .method("PlaySound", &CanvasAnim::PlaySound)
        .field("levelUI", &CanvasAnim::levelUI)
        .field("body", &CanvasAnim::body)
        .field("CarUi", &CanvasAnim::CarUi)
        .field("showRoom", &CanvasAnim::showRoom)
        .field("ShowroomUI", &CanvasAnim::ShowroomUI)
        .field("PLevels", &CanvasAnim::PLevels)
        .field("carsList", &CanvasAnim::carsList)
        .field("nextCar", &CanvasAnim::nextCar);
}

#include "replay/FailureReplay.h"

#include <algorithm>

#include "level/CarController.h"
#include "level/UiManager.h"
#include "platform/engine/Log.h"
#include "replay/ReplaySettings.h"
#include "world/VehicleCamera.h"

void FailureReplay::play(std::vector<CarPose> clip, LossReason reason) {
    if (clip.empty()) return;  // lost before the first recorded step: nothing to show
    clip_ = std::move(clip);
    reason_ = reason;
    waiting_ = true;
}

// The car where it came to rest would stand in the copy's way; it stays in the level (a revive
// sends it on) but out of the picture.
void FailureReplay::hideCar(bool hidden) {
    if (!CarController::Instance) return;
    for (pk::Visual* v : CarController::Instance->object().getAllInChildren<pk::Visual>(true)) v->setHidden(hidden);
}

void FailureReplay::followCopy() {
    if (VehicleCamera::Instance && copy) VehicleCamera::Instance->SetPlayerCar(*copy);
}

void FailureReplay::begin() {
    waiting_ = false;
    playing_ = true;
    frame_ = 0;
    if (pk::SceneObject* c = copy.get()) {
        c->setActive(true);
        clip_.front().applyTo(*c, copyWheels);
    }
    if (VehicleCamera::Instance) VehicleCamera::Instance->lookAside = kLookAside;
    hideCar(true);
    followCopy();
    if (pk::SceneObject* label = reasonLabel.get()) {
        // One child says each reason, in the words of the player's language.
        const std::string name = lossReasonName(reason_);
        bool said = false;
        for (std::size_t i = 0; i < label->childCount(); ++i) {
            pk::SceneObject& words = label->child(i);
            words.setActive(words.name == name);
            said = said || words.name == name;
        }
        label->setActive(said);
        if (!said && !name.empty()) pk::Log::error("The lose screen has no words for \"" + name + "\"");
    }
}

void FailureReplay::end() {
    playing_ = false;
    waiting_ = false;
    if (pk::SceneObject* c = copy.get()) c->setActive(false);
    hideCar(false);
    if (pk::SceneObject* label = reasonLabel.get()) label->setActive(false);
    if (VehicleCamera::Instance) {
        VehicleCamera::Instance->lookAside = 0.0f;
        if (CarController::Instance) VehicleCamera::Instance->SetPlayerCar(CarController::Instance->object());
    }
}

void FailureReplay::update() {
    const bool shown = loseScreen && loseScreen->activeSelf();
    const bool decided = UiManager::Instance && UiManager::Instance->gameOver;
    // The player's switch as it stands now: switched off, no replay starts and one playing stops.
    const bool on = replay::switchedOn(replay::kFailureReplayKey);
    if (waiting_ && shown && decided && on) begin();
    // A revive hides the screen and sends the player on: the camera goes back to the car.
    if (playing_ && (!shown || !decided)) {
        end();
    } else if (playing_ && !on) {
        end();
        waiting_ = true;  // switched on again, it plays again
    }
}

void FailureReplay::fixedUpdate() {
    if (!playing_) return;
    ++frame_;
    if (frame_ >= clipSteps() + kHoldSteps) {
        frame_ = 0;
        followCopy();  // from the clip's end back to its start in one cut, not a long swing
    }
    if (pk::SceneObject* c = copy.get())
        clip_[static_cast<std::size_t>(std::min(frame_, clipSteps() - 1))].applyTo(*c, copyWheels);
}

void FailureReplay::reflect(pk::Reflector<FailureReplay>& r) {
    r.method("playing", &FailureReplay::playing)
        .method("frame", &FailureReplay::frame)
        .method("clipSteps", &FailureReplay::clipSteps);
}

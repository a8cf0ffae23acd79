#include "replay/FailureReplay.h"

#include <algorithm>

#include "level/CarController.h"
#include "level/UiManager.h"
#include "level/Words.h"
#include "platform/engine/Log.h"
#include "replay/ReplaySettings.h"
#include "replay/TopView.h"
#include "world/VehicleCamera.h"

void FailureReplay::play(std::vector<CarPose> clip, LossReason reason) {
    if (clip.empty()) return;  // lost before the first recorded step: nothing to show
    clip_.load(std::move(clip));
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
    if (pk::SceneObject* c = copy.get()) {
        c->setActive(true);
        clip_.pose().applyTo(*c, copyWheels);
    }
    pk::setActive(controls, true);
    label();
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
    pk::setActive(controls, false);
    if (topView_) {
        topView_ = false;
        replay::setChaseRig(true);
    }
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
    // From the clip's end back to its start in one cut, not a long swing.
    if (clip_.step()) followCopy();
    showPose();
}

void FailureReplay::showPose() {
    if (pk::SceneObject* c = copy.get()) clip_.pose().applyTo(*c, copyWheels);
    if (pk::Slider* b = bar.get()) b->setValueWithoutNotify(clip_.position());
}

void FailureReplay::lateUpdate() {
    if (!playing_ || !topView_ || !copy || !VehicleCamera::Instance) return;
    pk::Camera* camera = VehicleCamera::Instance->camera();
    if (!camera) return;
    const pk::Transform& c = copy->transform();
    replay::lookDownOn(camera->transform(), c.position(), c.rotation() * pk::Vec3(0.0f, 0.0f, 1.0f), kTopHeight, kTopAside);
}

void FailureReplay::Scrub(float position) {
    if (!playing_) return;
    clip_.setPaused(true);  // the finger holds the clip where it put it
    clip_.seek(position);
    followCopy();
    showPose();
    label();
}

void FailureReplay::TogglePause() {
    if (!playing_) return;
    clip_.setPaused(!clip_.paused());
    label();
}

void FailureReplay::ToggleView() {
    if (!playing_) return;
    topView_ = !topView_;
    replay::setChaseRig(!topView_);
    if (!topView_) followCopy();
    label();
}

// The buttons say what a press does next, in the player's language.
void FailureReplay::label() {
    if (auto* w = pauseWords.get()) w->setText(words(clip_.paused() ? "replay.resume" : "replay.pause"));
    if (auto* w = viewWords.get()) w->setText(words(topView_ ? "replay.chaseView" : "replay.topView"));
}

void FailureReplay::reflect(pk::Reflector<FailureReplay>& r) {
    r.method("Scrub", &FailureReplay::Scrub)
        .method("TogglePause", &FailureReplay::TogglePause)
        .method("ToggleView", &FailureReplay::ToggleView)
        .method("paused", &FailureReplay::paused)
        .method("topView", &FailureReplay::topView)
        .method("playing", &FailureReplay::playing)
        .method("frame", &FailureReplay::frame)
        .method("clipSteps", &FailureReplay::clipSteps);
}

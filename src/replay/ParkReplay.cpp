#include "replay/ParkReplay.h"

#include <cmath>

#include "level/CarController.h"
#include "level/ParkScore.h"
#include "level/UiManager.h"
#include "replay/ReplaySettings.h"
#include "replay/TopView.h"
#include "world/VehicleCamera.h"

void ParkReplay::play(std::vector<CarPose> clip) {
    if (clip.empty()) return;  // won before the first recorded step: nothing to show
    clip_.load(std::move(clip));
    waiting_ = true;
}

void ParkReplay::begin() {
    waiting_ = false;
    playing_ = true;
    if (pk::SceneObject* c = copy.get()) {
        c->setActive(true);
        clip_.pose().applyTo(*c, copyWheels);
    }
    if (pk::SceneObject* o = outline.get()) o->setActive(true);
    // Where the car stood at the win, on the ground beside the bay's outline.
    if (pk::SceneObject* f = footprint.get(); f && CarController::Instance) {
        const pk::Transform& car = CarController::Instance->transform();
        const float ground = outline ? outline->transform().position().y : car.position().y;
        f->transform().setPosition(pk::Vec3(car.position().x, ground, car.position().z));
        const pk::Vec3 ahead = car.rotation() * pk::Vec3(0.0f, 0.0f, 1.0f);
        f->transform().setRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, glm::degrees(std::atan2(ahead.x, ahead.z)), 0.0f)));
        f->setActive(true);
    }
    // The car parked where the copy is going would stand in its way.
    showCar(false);
    // The chase rig stops: the view is the bay's while the replay plays.
    replay::setChaseRig(false);
}

void ParkReplay::showCar(bool shown) {
    if (CarController::Instance)
        for (pk::Visual* v : CarController::Instance->object().getAllInChildren<pk::Visual>(true)) v->setHidden(!shown);
}

// Follows the player's switch as it stands now: off, no replay starts and one playing stops,
// the car and the chase camera back as the win left them.
void ParkReplay::update() {
    const bool shown = winScreen && winScreen->activeSelf();
    const bool decided = UiManager::Instance && UiManager::Instance->gameOver;
    const bool on = replay::switchedOn(replay::kParkReplayKey);
    if (waiting_ && shown && decided && on) begin();
    if (playing_ && !on) {
        end();
        waiting_ = true;  // switched on again, it plays again
    }
}

void ParkReplay::end() {
    playing_ = false;
    pk::setActive(copy, false);
    pk::setActive(outline, false);
    pk::setActive(footprint, false);
    showCar(true);
    replay::setChaseRig(true);
}

void ParkReplay::fixedUpdate() {
    if (!playing_) return;
    clip_.step();
    if (pk::SceneObject* c = copy.get()) clip_.pose().applyTo(*c, copyWheels);
}

void ParkReplay::lateUpdate() {
    if (!playing_ || !bay || !VehicleCamera::Instance) return;
    pk::Camera* camera = VehicleCamera::Instance->camera();
    if (!camera) return;
    // Into the bay points up the picture, as a driver coming in from its open end sees it.
    const pk::Transform& b = bay->transform();
    const ParkScore* score = bay->get<ParkScore>();
    const float into = score && !score->openAtBack ? -1.0f : 1.0f;
    const pk::Vec3 inward = b.rotation() * pk::Vec3(0.0f, 0.0f, into);
    // Centred a little out of the bay's open end, so the way in shows as well as the bay.
    replay::lookDownOn(camera->transform(), b.position() - inward * kLeadIn, inward, kHeight, kAside);
}

void ParkReplay::reflect(pk::Reflector<ParkReplay>& r) {
    r.method("playing", &ParkReplay::playing).method("frame", &ParkReplay::frame).method("clipSteps", &ParkReplay::clipSteps);
}

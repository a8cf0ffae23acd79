/*
 * Moves the camera rig after a followed car. update turns the car's velocity into a roll angle and
 * a field of view; lateUpdate then places the rig behind the car's drawn pose and aims it with
 * that roll. The rig's own transform holds the state being eased: the heading and height are read
 * back from it each frame. Handing over a car through setPlayerCar snaps the rig onto it, while
 * start looks for a tagged car if none was set before.
 */
#include "world/VehicleCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/physics/RigidBody.h"
#include "world/CameraAngles.h"

namespace {
using camera_angles::headingOf;
using camera_angles::lerp;
using camera_angles::lerpAngle;

float frameTime() { return static_cast<float>(pk::Time::deltaTime()); }
}  // namespace

pk::Transform* VehicleCamera::playerCar() const {
    pk::SceneObject* car = playerCar_.get();
    return car ? &car->transform() : nullptr;
}

void VehicleCamera::setPlayerCar(pk::Transform* car) {
    playerCar_ = car ? pk::Ref<pk::SceneObject>(car->object()) : pk::Ref<pk::SceneObject>();
    snap();
}

void VehicleCamera::SetPlayerCar(pk::SceneObject& player) { setPlayerCar(&player.transform()); }

// Puts the rig on the car itself, facing its way, so the next lateUpdate starts from the car's
// heading and does not swing round from the old one. Highway mode keeps the rotation it has.
void VehicleCamera::snap() {
    pk::SceneObject* car = playerCar_.get();
    if (!car) return;
    playerRigid = car->get<pk::RigidBody>();
    transform().setPosition(car->transform().position());
    if (!highwayCam)
        transform().setRotation(car->transform().rotation() * glm::angleAxis(glm::radians(kSnapPitch), pk::Vec3(1, 0, 0)));
}

void VehicleCamera::awake() {
    Instance = this;
    cam = object().getInChildren<pk::Camera>(true);
}

void VehicleCamera::start() {
    if (!playerCar_) {
        if (pk::SceneObject* car = pk::findWithTag("Player"))
            playerCar_ = car;
        else
            pk::Log::error("The camera rig found no car tagged \"Player\" to follow");
    }
    if (pk::SceneObject* car = playerCar_.get()) {
        playerRigid = car->get<pk::RigidBody>();
        if (!playerRigid) pk::Log::error("The car \"" + car->path() + "\" the camera follows has no rigid body");
    }
}

void VehicleCamera::update() {
    pk::SceneObject* car = playerCar_.get();
    if (!car) return;
    pk::RigidBody* body = car->get<pk::RigidBody>();
    // Looked up again each frame, so a body added to or removed from the car after start is
    // noticed.
    if (playerRigid.get() != body) playerRigid = body;
    // Without a body the roll and field of view keep their last values, while lateUpdate still
    // follows the car.
    if (!body) return;

    const pk::Vec3 velocity = body->velocity();
    const pk::Vec3 local = glm::inverse(car->transform().rotation()) * velocity;
    const float dt = frameTime();
    // local.x is the speed across the car. With the default maximum, 3 m/s sideways asks for 6
    // degrees and anything from 7.5 m/s on asks for 15.
    tiltAngle = lerp(tiltAngle, std::clamp(2.0f * local.x, -maximumTilt, maximumTilt), 5.0f * dt);

    // The factor 3.6 turns m/s into km/h. With the default limits, 100 km/h is halfway to 200 and
    // asks for a field of view of 60.
    const float speed = glm::length(velocity) * 3.6f;
    const float target = lerp(minimumFOV, maximumFOV, speed / 200.0f);
    if (pk::Camera* c = cam.get()) c->fieldOfView = lerp(c->fieldOfView, target, 5.0f * dt);
}

void VehicleCamera::lateUpdate() {
    pk::SceneObject* car = playerCar_.get();
    pk::RigidBody* body = playerRigid.get();
    if (!car) return;

    // The car as drawn (blended between physics steps), so the view moves as evenly as it.
    const pk::Transform& carT = car->transform();
    const pk::Vec3 carPos = carT.drawnPosition();
    // A car without a body of its own (a replay's copy) is followed as if driving forwards.
    const float vz = body ? (glm::inverse(body->transform().rotation()) * body->velocity()).z : 0.0f;

    float wantedHeading = headingOf(carT.drawnRotation());
    const float wantedHeight = carPos.y + height;
    const float currentHeading = headingOf(transform().rotation());
    const float currentHeight = transform().position().y;
    // Only a reverse speed above 2 km/h turns the view, so a car standing still or rolling back
    // slightly does not flip it.
    if (vz * 3.6f < -2.0f && reverseCam) wantedHeading += 180.0f;

    const float dt = frameTime();
    const float heading = lerpAngle(currentHeading, wantedHeading, rotationDamping * dt);
    const float h = lerp(currentHeight, wantedHeight, heightDamping * dt);

    const float rad = glm::radians(heading);
    aim_ = carPos + pk::Vec3(0, heightOffset, 0);
    // Heading and height lag, but the distance is applied in full. At heading 0 the rig stands at
    // z minus distance, at heading 90 at x minus distance.
    pk::Vec3 pos(carPos.x - distance * std::sin(rad), h, carPos.z - distance * std::cos(rad));
    if (highwayCam) {
        pos.x = 0.0f;
        transform().setPosition(pos);
        // Returns before the rotation is set, so neither the roll nor lookAside has an effect in
        // highway mode.
        return;
    }
    // Looking aside moves the rig and its aim sideways together, so it still looks along the
    // car's heading (the heading it reads back from its own rotation next frame).
    const pk::Vec3 aside = pk::Vec3(std::cos(rad), 0.0f, -std::sin(rad)) * lookAside;
    pos += aside;
    aim_ += aside;
    transform().setPosition(pos);

    const pk::Vec3 look = aim_ - pos;
    if (glm::length(look) < 1e-6f) return;  // sitting on the point: no direction to look in
    // Clamped again because maximumTilt can be larger than kMaxRoll: a tilt of 15 is drawn as 10.
    transform().setRotation(camera_angles::lookAlong(look, std::clamp(tiltAngle, -kMaxRoll, kMaxRoll)));
}

void VehicleCamera::reflect(pk::Reflector<VehicleCamera>& r) {
    r.field("distance", &VehicleCamera::distance)
        .field("height", &VehicleCamera::height)
        .field("heightOffset", &VehicleCamera::heightOffset)
        .field("heightDamping", &VehicleCamera::heightDamping)
        .field("rotationDamping", &VehicleCamera::rotationDamping)
        .field("minimumFOV", &VehicleCamera::minimumFOV)
        .field("maximumFOV", &VehicleCamera::maximumFOV)
        .field("maximumTilt", &VehicleCamera::maximumTilt)
        .field("tiltAngle", &VehicleCamera::tiltAngle)
        .field("reverseCam", &VehicleCamera::reverseCam)
        .field("highwayCam", &VehicleCamera::highwayCam)
        .field("lookAside", &VehicleCamera::lookAside)
        .field("playerCar", &VehicleCamera::playerCar_);
}

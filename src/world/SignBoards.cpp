#include "world/SignBoards.h"

#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Names.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/Vehicle.h"

void SignBoards::onTriggerEnter(const pk::TriggerContact& other) {
    if (!other.object || !pk::contains(other.object->name, "Body")) return;

    pk::SceneObject* player = pk::findWithTag("Player");
    if (!player) {
        pk::Log::error("SignBoards on \"" + object().path() + "\": no object tagged \"Player\" to aim the ray");
        return;
    }
    // The ray starts at the sign but runs along the player's forward direction, so it tests where
    // the car is heading, not where it stands.
    const auto hit = pk::PhysicsWorld::current().raycast(transform().position(), player->transform().forward(),
                                                          rayDistance, kTargetMask, true);
    if (!hit) return;

    const std::string hitName = hit->collider ? hit->collider->name() : (hit->object ? hit->object->name : "");
    pk::Log::info("Did Hit" + hitName);

    pk::SceneObject* ui = pk::findWithTag("Canvas");
    if (ui) {
        // Kept so that update() can bring back the same canvas after it has been deactivated here.
        canvas = ui;
        ui->setActive(false);
    } else {
        // The sign still shows; there is just no UI to hide or bring back.
        pk::Log::error("SignBoards on \"" + object().path() + "\": no object tagged \"Canvas\" to hide");
    }
    if (camera) {
        camera->setActive(true);
    } else {
        pk::Log::error("SignBoards on \"" + object().path() + "\" has no camera to show the sign");
    }
}

void SignBoards::update() {
    // Exactly 0: a sign shown without a pause stays up with the game running. A driving key
    // answers as a touch does, or a keyboard player could never go on; only a fresh press,
    // so the key that drove the car onto the board does not wave the sign away unread.
    const bool touched = pk::Input::pointerHeld() || pk::KeyboardDriver::drivingKeyPressed();
    if (!touched || !camera || !camera->activeInHierarchy() || pk::Time::timeScale() != 0.0) return;
    pk::Time::setTimeScale(1.0);
    if (canvas) canvas->setActive(true);
    camera->setActive(false);
    object().setActive(false);
}

void SignBoards::pauseScene() { pk::Time::setTimeScale(0.0); }

void SignBoards::reflect(pk::Reflector<SignBoards>& r) {
    r.method("pauseScene", &SignBoards::pauseScene)
        .field("rayDistance", &SignBoards::rayDistance)
        .field("camera", &SignBoards::camera)
        .field("text", &SignBoards::text)
        .field("canvas", &SignBoards::canvas);
}

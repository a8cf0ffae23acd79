/*
 * Turns physics callbacks and per-frame checks on the player's car into the end of the level, and
 * undoes a loss on revive. Losses go through lose, while a win comes from parkingRule, which
 * scores the park before ending the level; both hand over to UiManager, whose gameOver flag mutes
 * several of the rules. Collisions also save the markers shown and the poses of movable obstacles.
 * Revive uses those lists and the last checkpoint to restore the scene, then a routine releases
 * the car and empties the lists.
 */
#include "level/CarController.h"

#include <cmath>

#include "controls/CanvasHeader.h"
#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "level/ParkBest.h"
#include "level/ParkScore.h"
#include "level/TimerScript.h"
#include "level/UiManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Names.h"
#include "platform/engine/Time.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Vehicle.h"
#include "replay/RunRecorder.h"
#include "world/Get_Damege_data.h"

namespace {

pk::Vehicle* playerVehicle() { return pk::Vehicle::active().get(); }

bool levelOver() { return UiManager::Instance && UiManager::Instance->gameOver; }

// The reason is noted for the run recorder even when no UiManager exists to end the level; `why`
// appears only in the log line for that case.
void lose(LossReason reason, const char* why) {
    RunRecorder::noteLoss(reason);
    if (UiManager::Instance)
        UiManager::Instance->GameOver(false);
    else
        pk::Log::error(std::string("The car ") + why + " but the level has no flow to end");
}

using pk::setActive;

// The scenes whose parking rule tests the heading, as open bounds on the y component of the
// car's rotation quaternion (taken with w >= 0).
struct HeadingBounds {
    int scene;
    float low, high;
};
// For a car turned only about the vertical, y is sin(heading / 2). So ±0.15 allows about 17
// degrees either way, and -0.85 to -0.55 allows headings from about -116 to -67 degrees.
constexpr HeadingBounds kHeadingTests[] = {{17, -0.15f, 0.15f}, {18, -0.85f, -0.55f}, {19, -0.15f, 0.15f}};

const HeadingBounds* headingBounds(int scene) {
    for (const HeadingBounds& b : kHeadingTests)
        if (b.scene == scene) return &b;
    // Null means the scene has no heading test, and parkingRule then accepts a car at any heading.
    return nullptr;
}

// The five readings, or none while the readout is missing.
struct Damage {
    float front = 0, rear = 0, hood = 0, doors = 0, trunk = 0;
    bool known = false;
    // Front bumper at least `limit` while the level runs, or any other part at least `limit`.
    bool atLeast(float limit) const {
        // Without a readout no limit counts as reached, so missing damage data cannot lose the
        // level.
        if (!known) return false;
        return (front >= limit && !levelOver()) || rear >= limit || hood >= limit || doors >= limit ||
               trunk >= limit;
    }
};

Damage readDamage() {
    Damage d;
    if (const Get_Damege_data* g = Get_Damege_data::Instance.get()) {
        d.front = g->damagePercentageBumperF;
        d.rear = g->damagePercentageBumperR;
        d.hood = g->damagePercentageHood;
        d.doors = g->damagePercentageDoors;
        d.trunk = g->damagePercentageTrunk;
        d.known = true;
    }
    return d;
}

}  // namespace

void CarController::awake() {
    pk::Time::setTimeScale(1.0);
    int layout = 0;
    if (DataManager::Instance)
        layout = DataManager::Instance->HanTog;
    else
        pk::Log::error("No progress store to read the control layout from: using the steering wheel");
    // Layouts 2 and 3 choose the touch screen; any other value, including the 0 kept when there is
    // no store, gives the steering wheel.
    pk::VehicleSettings::mobileControlType =
        (layout == 2 || layout == 3) ? pk::MobileControlType::TouchScreen : pk::MobileControlType::SteeringWheel;
}

void CarController::start() {
    NotGroundedCount = 0;
    HitObjects = hitObs{};
    pk::Time::setTimeScale(1.0);
    WinCount = 0;
    // Set in start, not awake, so code that runs in another component's awake cannot count on
    // finding this car here.
    Instance = this;
}

// The car meets the ground with its wheels, not its body: a wheel that comes down on a death
// floor (water, the bottom of a pit) is the car touching it, once per touch as a collision is.
void CarController::fixedUpdate() {
    auto* vehicle = playerVehicle();
    // The active vehicle may be another object; its wheels must not lose the level for this car.
    if (!vehicle || &vehicle->object() != &object()) return;
    bool onDeathFloor = false;
    for (int i = 0; i < static_cast<int>(vehicle->wheels.size()); ++i)
        if (pk::SceneObject* ground = vehicle->wheelGround(i); ground && pk::contains(ground->tag, "DeathFloor"))
            onDeathFloor = true;
    // Fires only on the step where the wheels go from none on a death floor to at least one. A
    // second wheel landing while the first is still down adds nothing; all must leave before a new
    // touch counts.
    if (onDeathFloor && !wheelOnDeathFloor_) lose(LossReason::DeathFloor, "came down on a death floor");
    wheelOnDeathFloor_ = onDeathFloor;
}

void CarController::update() {
    if (transform().position().y < kFallHeight) lose(LossReason::FellOff, "fell off the course");

    auto* vehicle = playerVehicle();
    const bool grounded = vehicle ? vehicle->isGrounded() : true;  // no package car: nothing to judge
    if (grounded || levelOver()) {
        NotGroundedCount = 0;
        return;
    }
    // Counts consecutive update calls, not seconds: the 501st in a row without ground loses, and
    // one grounded frame starts the count again from 0.
    NotGroundedCount += 1;
    if (NotGroundedCount > kAirborneFrames) {
        lose(LossReason::Airborne, "stayed in the air too long");
        NotGroundedCount = 0;
    }
}

void CarController::onCollisionEnter(const pk::Collision& collision) {
    pk::SceneObject* hit = collision.object.get();
    pk::SceneObject* hitCollider = collision.colliderObject.get();
    if (!hit) return;
    // The collider can sit on a different object from the one hit. Tags are read from the hit
    // object, while the wreck rule's floor name and the recorded pose come from the collider, with
    // the hit object standing in when there is none.
    if (!hitCollider) hitCollider = hit;

    // The park's score counts every touch of the body on something solid, floor aside.
    if (ParkScore* score = ParkScore::Instance.get(); score && !levelOver() && !pk::contains(hit->tag, "Floor"))
        score->noteContact(*hit, glm::length(collision.impulse));

    // These rules are separate tests, not alternatives, so one touch can meet several. A
    // "DeathFloor" tag also contains "Floor", which keeps such a touch out of the contact score
    // above.
    if (pk::contains(hit->tag, "DeathFloor")) lose(LossReason::DeathFloor, "touched a death floor");
    if (readDamage().atLeast(kCrashDamage) && !pk::contains(hitCollider->name, "Floor")) lose(LossReason::Damaged, "is wrecked");
    if (pk::contains(hit->tag, "Obstacle")) obstacleRule(collision);
}

// Needs collision.object to be set; onCollisionEnter has returned already when it is null.
void CarController::obstacleRule(const pk::Collision& collision) {
    pk::SceneObject& hit = *collision.object;
    pk::SceneObject& hitCollider = collision.colliderObject ? *collision.colliderObject : hit;

    // The limit is lower here than for other hits: with the hood at 60, a touch on an untagged
    // wall stays under 90 and play goes on, but an obstacle loses at 50 or more.
    if (readDamage().atLeast(kObstacleDamage)) lose(LossReason::Damaged, "hit an obstacle too damaged to go on");

    if (hitCollider.get<pk::RigidBody>()) {
        if (hit.childCount() > 0) {
            pk::SceneObject& marker = hit.child(0);
            marker.setActive(true);
            // Kept so that Revive can hide the marker again.
            obstaclesList.emplace_back(marker);
        } else {
            pk::Log::error("The obstacle \"" + hit.path() + "\" has no hit marker to show");
        }
    } else if (AudioManager::Instance) {
        AudioManager::Instance->PlayAudio(AudioManager::Instance->StealBarrierHit);
    }

    // Static objects never move, so there is no pose to restore.
    if (hitCollider.isStatic) return;
    if (pk::contains(hit.name, "Plane")) return;
    // Only the first touch records an obstacle. A later knock would otherwise save a pose that the
    // earlier one had already disturbed.
    if (!HitObjects.records(hitCollider)) HitObjects.record(hitCollider);
}

void CarController::onTriggerEnter(const pk::TriggerContact& other) {
    pk::SceneObject* o = other.object.get();
    if (!o) return;
    // Ignored once the level is over, so a car still rolling after a loss cannot change where it
    // will be revived.
    if (pk::contains(o->tag, "CheckPoint") && !levelOver()) LastCheckpoint = o;
}

void CarController::onTriggerStay(const pk::TriggerContact& other) {
    pk::SceneObject* o = other.object.get();
    if (o && pk::contains(o->tag, "Parking")) parkingRule();
}

void CarController::onTriggerExit(const pk::TriggerContact& other) {
    pk::SceneObject* o = other.object.get();
    if (!o || !pk::contains(o->tag, "Parking")) return;
    // Leaving the area discards the stays counted so far, and the countdown's pause ends with
    // them.
    WinCount = 0;
    if (TimerScript::Instance) TimerScript::Instance->Win = false;
}

void CarController::parkingRule() {
    // The countdown pauses in the parking area whatever the heading.
    if (TimerScript::Instance) TimerScript::Instance->Win = true;

    const int scene = pk::Engine::current().activeSceneIndex();
    // q and -q are the same rotation and the physics write-back may hand either; the bounds
    // are for the form with w >= 0, so read y from that one.
    const pk::Quat q = transform().rotation();
    // For example, w = -0.71 with y = 0.70 is read as y = -0.70, which lies inside scene 18's
    // bounds; the raw 0.70 would fail.
    const float y = q.w < 0.0f ? -q.y : q.y;
    // A wrong heading returns without touching WinCount, so the count waits at its value and goes
    // on when the car is straightened within the area.
    if (const HeadingBounds* bounds = headingBounds(scene); bounds && !(y > bounds->low && y < bounds->high)) return;

    WinCount += 1;
    // The 76th counted stay wins. Jumping to 150 then makes the next stay 151, which fails the
    // upper test, so staying parked does not win again.
    if (WinCount > kParkingStays && WinCount < kWon) {
        WinCount = kWon;
        if (scene == 17 || scene == 19) pk::Log::info("Win2");
        if (scene == 18) pk::Log::info("Win3");
        scorePark();
        if (UiManager::Instance)
            UiManager::Instance->GameOver(true);
        else
            pk::Log::error("The car is parked but the level has no flow to end");
    }
}

void CarController::scorePark() {
    ParkScore* score = ParkScore::Instance.get();
    if (!score) return;
    const pk::RigidBody* body = object().get<pk::RigidBody>();
    // Metres per second to km/h: 2 m/s gives 7.2. A car without a body is scored as standing
    // still.
    const float speedKmh = body ? glm::length(body->velocity()) * 3.6f : 0.0f;
    const TimerScript* timer = TimerScript::Instance.get();
    // Time used is the level's allowance less what is left: 120 with 45 remaining gives 75.
    // Without a timer it is 0.
    const float used = timer ? score->levelSeconds - timer->timeRemaining : 0.0f;
    score->measure(object(), speedKmh, used);
    // Offered only after measure has filled the score with this park's result.
    ParkBest::offer(pk::Engine::current().activeSceneIndex(), *score);
}

std::optional<float> CarController::parkingHeading(int sceneIndex) {
    const HeadingBounds* bounds = headingBounds(sceneIndex);
    if (!bounds) return std::nullopt;
    // A turn of a about the vertical has y = sin(a / 2); the middle of the bounds is the aim.
    return glm::degrees(2.0f * std::asin((bounds->low + bounds->high) * 0.5f));
}

void CarController::Revive() {
    if (UiManager::Instance) setActive(UiManager::Instance->loseScreen, false);

    if (auto* vehicle = playerVehicle())
        vehicle->repair();
    else
        pk::Log::error("No player vehicle to repair on revive");

    if (AudioManager::Instance) AudioManager::Instance->applyVehicleSoundLevel();

    if (CanvasHeader::Instance) {
        // Without a progress store this is false, so the right-hand controls are shown.
        const bool left = DataManager::Instance && pk::contains(DataManager::Instance->handelingControls, "LHS");
        setActive(CanvasHeader::Instance->RHSC, !left);
        setActive(CanvasHeader::Instance->LHSC, left);
    }

    for (const auto& marker : obstaclesList) setActive(marker, false);

    for (std::size_t i = 0; i < HitObjects.position.size(); ++i) {
        // Positions, rotations and obstacles are parallel lists matched by index.
        pk::SceneObject* obstacle = i < HitObjects.Obstacle.size() ? HitObjects.Obstacle[i].get() : nullptr;
        if (!obstacle) continue;  // destroyed since: nothing to put back
        if (auto* body = obstacle->get<pk::RigidBody>()) {
            // The speed from the knock is cleared and the body made kinematic before the move, so
            // forces do not push the obstacle off its restored pose.
            body->setVelocity(pk::Vec3(0.0f));
            body->setKinematic(true);
        }
        obstacle->transform().setPosition(HitObjects.position[i]);
        obstacle->transform().setRotation(HitObjects.rotation[i]);
        obstacle->transform().snap();  // put back, not slid back
    }

    if (auto* body = object().get<pk::RigidBody>()) {
        body->setVelocity(pk::Vec3(0.0f));
        // Holds the car's rotation while it settles at the checkpoint; waitAfterrespawn lifts this
        // after kFrozenAfterRevive seconds.
        body->setFreezeRotation(true);
    } else {
        pk::Log::error("The car \"" + object().path() + "\" has no rigid body to stop on revive");
    }
    if (pk::SceneObject* checkpoint = LastCheckpoint.get()) {
        transform().setPosition(checkpoint->transform().position());
        transform().setRotation(checkpoint->transform().rotation());
        transform().snap();  // drawn at the checkpoint at once, not blended from the crash
    } else {
        pk::Log::error("Revive without a checkpoint: the car stays where it is");
    }

    // From here the rules that test levelOver count again, among them airborne frames, checkpoints
    // and scored contacts.
    if (UiManager::Instance) UiManager::Instance->gameOver = false;
    startRoutine("waitAfterrespawn", waitAfterrespawn());
}

pk::Routine CarController::waitAfterrespawn() {
    co_await pk::seconds(kFrozenAfterRevive);
    if (auto* body = object().get<pk::RigidBody>()) body->setFreezeRotation(false);
    // Emptied so that the next touch of an obstacle records its pose afresh for a later revive.
    HitObjects.clear();
    obstaclesList.clear();
}

void CarController::reflect(pk::Reflector<CarController>& r) {
    r.field("WinCount", &CarController::WinCount)
        .field("LastCheckpoint", &CarController::LastCheckpoint)
        .field("obstaclesList", &CarController::obstaclesList)
        .method("Revive", &CarController::Revive)
        .method("notGroundedCount", &CarController::notGroundedCount)
        .method("recordedObstacles", &CarController::recordedObstacles);
}

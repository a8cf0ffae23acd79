/*
 * Simulates a car on Bullet's raycast vehicle and feeds it from the keyboard or on-screen
 * controls. The two drivers ease held controls into the vehicle's throttle, brake, steering and
 * handbrake; each physics step reads those, works out engine speed and gear, and gives the wheels
 * their steering and either a drive force or a brake impulse. The Bullet side lives in a rig,
 * built once the rigid body is in the world and rebuilt when that body changes; without it the
 * speed and wheel queries give zero, null or the car's own pose. Sounds and wheel visuals follow
 * each frame, and damage comes from collisions.
 */
#include "platform/vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Slider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

namespace pk {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kGravity = 9.81f;

// The wheels' rays: the nearest solid thing below, never the car itself or a trigger.
struct WheelRays : btVehicleRaycaster {
    btDynamicsWorld* world = nullptr;
    const btCollisionObject* chassis = nullptr;
    // Pairs of ray start and object hit, newest last. A moving car's mounts differ at each step,
    // so new pairs keep arriving and castRay drops the oldest beyond 16: four steps' worth for
    // four wheels.
    std::vector<std::pair<btVector3, const btCollisionObject*>> found;

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Nearest : btCollisionWorld::ClosestRayResultCallback {
            using ClosestRayResultCallback::ClosestRayResultCallback;
            const btCollisionObject* self = nullptr;
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                // Triggers carry the no-contact-response flag, so a wheel rolls through them. The
                // chassis must be skipped because the rays start at mounts on the car itself.
                if (o == self || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
                return ClosestRayResultCallback::needsCollision(proxy);
            }
        } nearest(from, to);
        nearest.self = chassis;
        world->rayTest(from, to, nearest);
        // Bullet keeps only "the ground" for a wheel, so what each ray found is kept here,
        // by the wheel's mount (the ray's start), for wheelGround.
        const btCollisionObject* hit = nearest.hasHit() ? nearest.m_collisionObject : nullptr;
        bool kept = false;
        for (auto& [mount, object] : found)
            if (mount == from) {
                object = hit;
                kept = true;
            }
        // A miss is stored too, as null, so that an older hit from the same mount cannot pass for
        // the present ground.
        if (!kept) found.emplace_back(from, hit);
        if (found.size() > 16) found.erase(found.begin());
        // Null tells Bullet that the wheel hangs in the air.
        if (!nearest.hasHit()) return nullptr;
        result.m_hitPointInWorld = nearest.m_hitPointWorld;
        result.m_hitNormalInWorld = nearest.m_hitNormalWorld.normalized();
        result.m_distFraction = nearest.m_closestHitFraction;
        return const_cast<btCollisionObject*>(nearest.m_collisionObject);
    }
};
}  // namespace

// What one car needs on the Bullet side. The vehicle holds a plain pointer to the rays, so the
// rays are declared first: members are destroyed in reverse order, and the vehicle goes before
// what it points to. The chassis pointer is not owned.
struct Vehicle::Rig {
    WheelRays rays;
    std::unique_ptr<btRaycastVehicle> car;
    btRigidBody* chassis = nullptr;
    PhysicsWorld* world = nullptr;
    Ref<RigidBody> body;
};

// Reads the curve by straight lines between its points, which must be in rising rpm. With points
// (1000, 100) and (3000, 200), 2000 rpm gives f = 0.5 and a torque of 150. Outside the curve the
// nearest end's torque holds, and an empty curve gives none.
float EngineDef::torqueAt(float rpm) const {
    if (torqueCurve.empty()) return 0.0f;
    if (rpm <= torqueCurve.front().first) return torqueCurve.front().second;
    for (std::size_t i = 1; i < torqueCurve.size(); ++i) {
        const auto& [r1, t1] = torqueCurve[i];
        if (rpm <= r1) {
            const auto& [r0, t0] = torqueCurve[i - 1];
            const float f = r1 > r0 ? (rpm - r0) / (r1 - r0) : 1.0f;
            return t0 + (t1 - t0) * f;
        }
    }
    return torqueCurve.back().second;
}

Vehicle::Vehicle() = default;
Vehicle::~Vehicle() { dropRig(); }

std::vector<WheelDef> Vehicle::fourWheels(float halfTrack, float frontZ, float rearZ, float mountY, float radius) {
    // The order is front left, front right, rear left, rear right. The front pair steers; the rear
    // pair drives and takes the handbrake.
    std::vector<WheelDef> w(4);
    const float xs[4] = {-halfTrack, halfTrack, -halfTrack, halfTrack};
    const float zs[4] = {frontZ, frontZ, rearZ, rearZ};
    for (int i = 0; i < 4; ++i) {
        w[i].position = Vec3(xs[i], mountY, zs[i]);
        w[i].radius = radius;
        const bool front = i < 2;
        w[i].steered = front;
        w[i].driven = !front;
        w[i].handbrake = !front;
    }
    return w;
}

Ref<Vehicle> Vehicle::active() { return active_; }
void Vehicle::makeActive() { active_ = Ref<Vehicle>(this); }

void Vehicle::awake() {
    if (claimActiveOnAwake) makeActive();
    rpm_ = engine.idleRpm;
    revs_ = engine.idleRpm;
    pitch_ = idlePitch;
}

void Vehicle::onDisable() { dropRig(); }

void Vehicle::onDestroy() {
    dropRig();
    if (active_.get() == this) active_.reset();
}

void Vehicle::changeGear(int g) {
    if (g < -1 || g >= forwardGears()) {
        Log::error("Vehicle on \"" + object().path() + "\": no gear " + std::to_string(g) + " (reverse is -1, forward 0.." +
                   std::to_string(forwardGears() - 1) + ")");
        return;
    }
    // Asking for the gear already engaged must not restart the shift timer, as that would cut the
    // drive again.
    if (g == gear_) return;
    gear_ = g;
    shiftTimer_ = engine.shiftTime;
}

// Makes sure a rig stands for the present body; false means that this step has nothing to drive.
// The suspension, friction and mount values are copied from the wheel definitions only when the
// rig is built, so later edits to them wait for the next build, while the steered, driven and
// handbrake flags are read afresh at each step.
bool Vehicle::ensureRig() {
    RigidBody* rb = object().get<RigidBody>();
    if (!rb) {
        if (!warnedNoBody_) Log::error("Vehicle on \"" + object().path() + "\" needs a RigidBody on its object; it does nothing");
        warnedNoBody_ = true;
        return false;
    }
    if (!rb->inWorld()) return false;
    PhysicsWorld& world = PhysicsWorld::current();
    world.flush();
    btRigidBody* chassis = rb->bulletBody();
    if (!chassis) return false;
    // Both are compared, as the same component can come back with a new Bullet body, and the old
    // vehicle would still act on the former one.
    if (rig_ && rig_->chassis == chassis && rig_->body.get() == rb) return true;
    dropRig();  // the body was rebuilt, or came back to the world

    auto rig = std::make_unique<Rig>();
    rig->rays.world = &world.bulletWorld();
    rig->rays.chassis = chassis;
    rig->chassis = chassis;
    rig->world = &world;
    rig->body = rb;
    btRaycastVehicle::btVehicleTuning tuning;
    rig->car = std::make_unique<btRaycastVehicle>(tuning, chassis, &rig->rays);
    rig->car->setCoordinateSystem(0, 1, 2);  // x right, y up, z forward, as the scene has it
    const Vec3 com = rb->centerOfMass();
    for (const WheelDef& w : wheels) {
        // Bullet places a body's origin at its centre of mass, so the mount is shifted from the
        // object's origin to that point. The suspension ray points straight down.
        btWheelInfo& info = rig->car->addWheel(toBt(w.position - com), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                               w.suspensionRestLength, w.radius, tuning, w.steered);
        info.m_suspensionStiffness = w.suspensionStiffness;
        info.m_wheelsDampingCompression = w.dampingCompression;
        info.m_wheelsDampingRelaxation = w.dampingRelaxation;
        info.m_frictionSlip = w.frictionSlip;
        info.m_rollInfluence = w.rollInfluence;
        // Bullet wants this one in centimetres: a travel of 0.3 m becomes 30.
        info.m_maxSuspensionTravelCm = w.maxTravel * 100.0f;
        // Each wheel may push with up to eight times the car's whole weight, about 78,500 N for
        // 1000 kg.
        info.m_maxSuspensionForce = rb->mass() * kGravity * 8.0f;  // room for hard landings
    }
    rb->setAllowSleeping(false);  // a parked car must still answer its controls
    world.attachAction(*rb, *rig->car);
    rig_ = std::move(rig);
    return true;
}

void Vehicle::dropRig() {
    if (!rig_) return;
    // The world must let go of the vehicle before the reset destroys it, or the next step would
    // call into freed memory.
    if (rig_->world && rig_->car) rig_->world->detachAction(*rig_->car);
    rig_.reset();
}

float Vehicle::forwardSpeedKmh() const {
    if (!rig_) return 0.0f;
    const btVector3 v = rig_->chassis->getLinearVelocity();
    // Positive forwards and negative backwards; 10 m/s along the heading reads as 36 km/h.
    return float(v.dot(rig_->car->getForwardVector())) * 3.6f;
}

// Along the car's heading: the suspension's vertical bounce is not speed.
float Vehicle::speedKmh() const { return std::abs(forwardSpeedKmh()); }

bool Vehicle::wheelInContact(int wheel) const {
    return rig_ && wheel >= 0 && wheel < rig_->car->getNumWheels() && rig_->car->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

SceneObject* Vehicle::wheelGround(int wheel) const {
    if (!wheelInContact(wheel)) return nullptr;
    const btVector3& mount = rig_->car->getWheelInfo(wheel).m_raycastInfo.m_hardPointWS;
    const btCollisionObject* o = nullptr;
    // Matches the ray start exactly, without a tolerance: castRay stored the same mount position
    // that Bullet keeps for the wheel. No match or a stored miss ends as null.
    for (const auto& [from, object] : rig_->rays.found)
        if (from == mount) o = object;
    auto* record = o ? static_cast<PhysicsRecord*>(o->getUserPointer()) : nullptr;
    if (!record) return nullptr;
    // A collider that belongs to a rigid body answers with the body's object, which need not be
    // the collider's own.
    if (record->body) return &record->body->object();
    return record->collider ? &record->collider->object() : nullptr;
}

int Vehicle::wheelsOnGround() const {
    int n = 0;
    if (rig_)
        for (int i = 0; i < rig_->car->getNumWheels(); ++i) n += wheelInContact(i) ? 1 : 0;
    return n;
}

bool Vehicle::isGrounded() const { return wheelsOnGround() > 0; }

std::pair<Vec3, Quat> Vehicle::wheelPose(int wheel) const {
    // A bad index or a car without a rig gets the car's own pose, so callers need no check of
    // their own.
    if (!rig_ || wheel < 0 || wheel >= rig_->car->getNumWheels()) return {transform().position(), transform().rotation()};
    const btTransform& t = rig_->car->getWheelInfo(wheel).m_worldTransform;
    return {toVec(t.getOrigin()), glm::normalize(toQuat(t.getRotation()))};
}

WheelState Vehicle::wheelState(int wheel) const {
    if (!rig_ || wheel < 0 || wheel >= rig_->car->getNumWheels()) return {};
    const btWheelInfo& info = rig_->car->getWheelInfo(wheel);
    WheelState state;
    state.steerDegrees = glm::degrees(float(info.m_steering));  // the input's sign: positive to the right
    // Bullet keeps adding to the spin; a renderer needs only the angle round the turn.
    state.spinDegrees = glm::degrees(float(std::fmod(info.m_rotation, btScalar(2.0 * kPi))));
    // Positive when compressed: a rest length of 0.3 with the spring now at 0.2 gives 0.1.
    state.suspensionTravel = float(info.getSuspensionRestLength() - info.m_raycastInfo.m_suspensionLength);
    return state;
}

float Vehicle::drivenRadius() const {
    float radius = 0.0f;
    int driven = 0;
    for (const WheelDef& w : wheels)
        if (w.driven) {
            radius += w.radius;
            ++driven;
        }
    // The mean radius of the driven wheels. With none driven a plain car wheel stands in, so that
    // updateEngine still has a radius to divide by.
    return driven ? radius / float(driven) : 0.34f;
}

// Moves rpm_ towards what the road speed and gear dictate, then shifts if the car shifts by
// itself. This rpm_ sets the torque and the shift points; the sound uses revs_ instead.
void Vehicle::updateEngine(float dt, float forwardSpeed) {
    if (shiftTimer_ > 0.0f) shiftTimer_ = std::max(0.0f, shiftTimer_ - dt);
    const float ratio = gear_ >= 0 ? engine.gearRatios[gear_] : engine.reverseRatio;
    // Speed over the wheel's circumference, per minute. At 20 m/s on a 0.34 m radius that is about
    // 562 turns; a gear of 2 and a final drive of 4 make it about 4,490 at the engine.
    const float wheelRpm = std::abs(forwardSpeed) / (2.0f * kPi * drivenRadius()) * 60.0f;
    float target;
    // With the wheels uncoupled the throttle alone sets the speed, up to 90% of the way from idle
    // to the maximum.
    if (neutral || shifting())
        target = engine.idleRpm + std::clamp(throttle, 0.0f, 1.0f) * (engine.maxRpm - engine.idleRpm) * 0.9f;
    else
        target = std::max(engine.idleRpm, wheelRpm * ratio * engine.finalDrive);
    // Closes a fixed share of the gap at each step, a fifth at 0.02 s. The cap of 1 keeps a long
    // step from overshooting.
    rpm_ += (target - rpm_) * std::min(1.0f, dt * 10.0f);
    rpm_ = std::clamp(rpm_, 0.0f, engine.maxRpm);

    // Reverse is left alone, and a running shift must finish before the next, so gears change one
    // at a time.
    if (semiAutomaticShifting && !neutral && gear_ >= 0 && !shifting()) {
        if (rpm_ > engine.shiftUpRpm && gear_ + 1 < forwardGears())
            changeGear(gear_ + 1);
        else if (rpm_ < engine.shiftDownRpm && gear_ > 0)
            changeGear(gear_ - 1);
    }
}

// Works out the engine speed that is heard: update takes the sound's pitch and volume from revs_.
// Near standstill rpm_ sits at idle even with the pedal down, so here the pedal can lift the revs
// above it. With idle at 800 and a maximum of 6800, full gas with the clutch open aims at 6200.
void Vehicle::updateRevs(float dt, float gas, bool clutchOpen, float drive) {
    const float span = engine.maxRpm - engine.idleRpm;
    float target = rpm_;
    if (clutchOpen)
        target = engine.idleRpm + gas * span * 0.9f;
    else  // the clutch slips until the wheels turn the engine faster than the pedal holds it
        target = std::max(rpm_, engine.idleRpm + gas * drive * engine.launchShare * span);
    target = std::clamp(target, engine.idleRpm, engine.maxRpm);
    // An engine spins up quicker than it winds down.
    const float rate = target > revs_ ? kRevsRise : kRevsFall;
    revs_ += (target - revs_) * std::min(1.0f, dt * rate);
}

void Vehicle::fixedUpdate() {
    if (!ensureRig()) return;
    const float dt = float(Time::kFixedStep);
    btRaycastVehicle& car = *rig_->car;
    RigidBody& rb = *rig_->body;
    const float forward = forwardSpeedKmh() / 3.6f;
    const float speed = speedKmh();

    // Steering eases towards the input, with less lock at speed.
    const float target = std::isfinite(steering) ? std::clamp(steering, -1.0f, 1.0f) : 0.0f;
    const float travel = steerSpeed * dt;
    // The steering moves by at most one step's travel, so even a jump from full left to full right
    // takes several steps at a modest steerSpeed.
    steerNow_ += std::clamp(target - steerNow_, -travel, travel);
    const float lock = glm::radians(maxSteerAngle) *
                       (1.0f + (highSpeedSteerFactor - 1.0f) * std::clamp(speed / 120.0f, 0.0f, 1.0f));

    // Comes before the drive is worked out, because it may change gear: the ratio and direction
    // read below must be those of the new gear.
    updateEngine(dt, forward);

    const float gas = std::isfinite(throttle) ? std::clamp(throttle, 0.0f, 1.0f) : 0.0f;
    const float pedal = std::isfinite(brake) ? std::clamp(brake, 0.0f, 1.0f) : 0.0f;
    // The brake bites harder the longer it is held, and letting go starts it over. With a build
    // time of 0.2 s and steps of 0.02 s, the first step gives a tenth and the tenth step all of
    // it. A build time of zero gives full bite at once.
    brakeHeld_ = pedal > 0.0f ? std::min(brakeHeld_ + dt, brakeBuildTime) : 0.0f;
    const float bite = brakeBuildTime > 0.0f ? brakeHeld_ / brakeBuildTime : 1.0f;
    int driven = 0, held = 0;
    for (const WheelDef& w : wheels) {
        driven += w.driven ? 1 : 0;
        held += w.handbrake ? 1 : 0;
    }
    const float radius = drivenRadius();
    // Counting the driven wheels here also guards the divisions by driven further down.
    const bool inGear = !neutral && !shifting() && driven > 0;
    const float ratio = (gear_ >= 0 ? engine.gearRatios[gear_] : engine.reverseRatio) * engine.finalDrive;
    // Speed in the direction the gear drives, km/h.
    const float geared = gear_ >= 0 ? forwardSpeedKmh() : -forwardSpeedKmh();

    float driveForce = 0.0f;  // per driven wheel, newtons
    float overrun = 1.0f;     // how far the engine holds the car back instead
    float share = 0.0f;       // of the engine's drive the pedal asks for now
    if (inGear && gas > 0.0f) {
        // The pedal asks for a speed, not a force: held at crawlPedal it asks for exactly
        // crawlKmh. With 10 km/h at 0.25 and a progression of 2, half gas asks for 10 * 2^2 = 40
        // km/h.
        float asked = crawlKmh * std::pow(gas / std::max(crawlPedal, 0.01f), pedalProgression);
        if (gear_ < 0) asked = std::min(asked, reverseCapKmh);
        // Full drive until about 2 km/h short of the speed asked for, then less and less;
        // faster than asked (downhill), the engine brakes.
        share = std::clamp((asked - geared) / 2.0f, 0.0f, 1.0f);
        // The mirror of share, so at most one of the two is above zero here. Asked for 40 km/h, a
        // car at 39 gets half its drive, and one at 41 gets half the engine's braking.
        overrun = std::clamp((geared - asked) / 2.0f, 0.0f, 1.0f);
        // Engine torque through the gears becomes force at the tyre: 200 Nm at full gas and full
        // share, a ratio of 8, a 0.4 m radius and two driven wheels give 2000 N each. At the
        // maximum rpm the drive is cut, which limits the revs.
        if (pedal == 0.0f && rpm_ < engine.maxRpm) driveForce = engine.torqueAt(rpm_) * gas * share * ratio / radius / float(driven);
        if (gear_ < 0) driveForce = -driveForce;
    }
    // The brake cuts the drive (below), so a pedal pressed with it revs the engine freely.
    updateRevs(dt, gas, !inGear || pedal > 0.0f, pedal > 0.0f ? 0.0f : share);

    // With the pedal up the engine holds the car back, fading out as the wheels stop.
    float engineBrake = 0.0f;  // impulse per driven wheel
    if (inGear && overrun > 0.0f) {
        float peak = 0.0f;
        for (const auto& point : engine.torqueCurve) peak = std::max(peak, point.second);
        const float load = std::clamp((rpm_ - engine.idleRpm) / std::max(1.0f, engine.maxRpm - engine.idleRpm), 0.0f, 1.0f);
        // The drag is a share of the curve's peak torque, from 40% of it at idle to all of it at
        // the maximum rpm.
        const float torque = engine.engineBraking * peak * (0.4f + 0.6f * load);
        // Below 1 m/s it shrinks with the speed, so that it dies out at rest. The factor dt turns
        // the force into the impulse that setBrake takes.
        engineBrake = overrun * torque * ratio / radius / float(driven) * std::min(1.0f, speed / 3.6f) * dt;
    }

    // Nearly stopped with no pedal: held where it stands, the slope's pull taken away.
    holding_ = gas == 0.0f && speed < holdBelowKmh && wheelsOnGround() >= 3;
    const int n = car.getNumWheels();
    const float weight = rb.mass() * kGravity;
    // The held car's brakes together can resist a force equal to its weight, shared evenly over
    // the wheels.
    const float holdImpulse = holding_ ? weight / float(std::max(n, 1)) * dt : 0.0f;
    if (holding_) {
        const Vec3 up = transform().up();
        const Vec3 g = rig_->world->gravity();
        // Takes away the part of gravity that lies in the car's own floor plane, and leaves the
        // part pressing it onto the wheels. On a 10 degree slope that is about 1,700 N uphill for
        // 1000 kg; on level ground it is zero.
        rb.addForce(-(g - up * glm::dot(g, up)) * rb.mass());
    }

    for (int i = 0; i < n; ++i) {
        const WheelDef& w = wheels[i];
        if (w.steered) car.setSteeringValue(steerNow_ * lock, i);
        const float force = w.driven ? driveForce : 0.0f;
        // Bullet takes the brake as an impulse per step, and only on wheels without drive.
        float brakeImpulse = pedal * bite * (brakePerMass + brakeAssist * speed / 3.6f) * rb.mass() / float(n) * dt + holdImpulse;
        // Only a wheel without drive gets the engine's braking, as any brake impulse would cancel
        // its drive below.
        if (w.driven && force == 0.0f) brakeImpulse += engineBrake;
        if (handbrake && w.handbrake) brakeImpulse += handbrakeForce / float(std::max(held, 1)) * dt;
        // Brake wins over drive on the same wheel, so the handbrake can lock a driven wheel while
        // the gas is held.
        car.applyEngineForce(brakeImpulse > 0.0f ? 0.0f : force, i);
        car.setBrake(brakeImpulse, i);
    }
    // Air drag, and the tyres' rolling resistance (fading in over the first metre per second
    // so that it never pushes a car at rest).
    const Vec3 v = rb.velocity();
    const float along = glm::length(v);
    // Grows with the square of the speed: twice as fast, four times the drag.
    Vec3 resist = -v * along * dragCoefficient;
    // The check keeps the division away from a zero length. With a coefficient of 0.015, a 1000 kg
    // car meets about 147 N from 1 m/s upwards and half of that at 0.5 m/s.
    if (along > 1e-4f) resist -= v / along * (rollingResistance * weight * std::min(1.0f, along));
    rb.addForce(resist);
}

void Vehicle::update() {
    const float span = std::max(1.0f, engine.maxRpm - engine.idleRpm);
    const float load = std::clamp((revs_ - engine.idleRpm) / span, 0.0f, 1.0f);
    pitch_ = idlePitch + (fullPitch - idlePitch) * load;
    if (AudioSource* s = engineSound.get()) {
        s->setPitch(pitch_);
        const float gas = std::isfinite(throttle) ? std::clamp(throttle, 0.0f, 1.0f) : 0.0f;
        // Loudness is 70% revs and 30% pedal, so pressing the gas is heard before the revs follow.
        // Half revs with full gas give 0.35 + 0.3 = 0.65 of the way from idle to full volume.
        s->setVolume(idleVolume + (fullVolume - idleVolume) * std::clamp(load * 0.7f + gas * 0.3f, 0.0f, 1.0f));
    }
    updateTyreSound();
}

// Takes the worst slip among the touching wheels as the squeal's strength.
void Vehicle::updateTyreSound() {
    float slip = 0.0f;
    if (rig_ && speedKmh() > kSqueakFreeKmh)
        for (int i = 0; i < rig_->car->getNumWheels(); ++i) {
            const btWheelInfo& w = rig_->car->getWheelInfo(i);
            // Bullet's skid value is 1 while the tyre's friction holds and falls as it gives way.
            if (w.m_raycastInfo.m_isInContact) slip = std::max(slip, 1.0f - w.m_skidInfo);
        }
    slip_ = std::clamp(slip, 0.0f, 1.0f);
    AudioSource* s = tyreSound.get();
    // slip_ is already set by now, so it stays current even when there is no sound to play.
    if (!s || !s->clip || !s->enabled() || !s->object().activeInHierarchy()) return;
    // Apart, so a slide on the edge of grip does not start and stop the squeal every frame.
    constexpr float kStart = 0.1f, kStop = 0.03f;
    if (!s->isClipPlaying() && slip_ > kStart) s->play();
    else if (s->isClipPlaying() && slip_ < kStop) s->stop();
    s->setVolume(slip_);
}

void Vehicle::lateUpdate() {
    if (!rig_) return;
    // Both counts bound the loop, as the list of wheels can change after the rig was built.
    for (int i = 0; i < int(wheels.size()) && i < rig_->car->getNumWheels(); ++i) {
        SceneObject* visual = wheels[i].visual.get();
        if (!visual) continue;
        auto [p, q] = wheelPose(i);
        visual->transform().setPosition(p);
        visual->transform().setRotation(q);
    }
}

float Vehicle::damagePercentage(PartKind part) const { return damage_[static_cast<int>(part)]; }

float Vehicle::damagePercentage(int part) const {
    if (part < 0 || part >= kPartKinds) {
        Log::error("Vehicle: no body part kind " + std::to_string(part) + " (0..4)");
        return 0.0f;
    }
    return damage_[part];
}

void Vehicle::addDamage(PartKind part, float percent) {
    // Rejects NaN as well as zero and negative amounts, so damage here can only grow, up to 100;
    // repair is the way back.
    if (!std::isfinite(percent) || percent <= 0.0f) return;
    float& d = damage_[static_cast<int>(part)];
    d = std::min(100.0f, d + percent);
}

void Vehicle::repair() {
    // Cleared before the callback runs, so a callback that throws still leaves the damage at zero.
    damage_.fill(0.0f);
    if (onRepair) {
        try {
            onRepair();
        } catch (const std::exception& e) {
            Log::error(std::string("Vehicle.repair: the body-part reset failed: ") + e.what());
        }
    }
}

// Spreads the hit evenly over its contact points, and each point damages the parts of the zone it
// lies in.
void Vehicle::onCollisionEnter(const Collision& c) {
    const float total = glm::length(c.impulse);
    // Written as a negated comparison so that a NaN impulse is turned away too. The empty check
    // guards the division below.
    if (!(total >= damage.minImpulse) || c.contacts.empty()) return;
    // An impulse of 6000 over three contacts at 0.005 percent per unit gives 10 percent for each;
    // if all three are in front, the bumper gains 30.
    const float share = total / float(c.contacts.size()) * damage.impulseToPercent;
    const Transform& t = transform();
    const Quat toLocal = glm::inverse(t.rotation());
    for (const ContactPoint& p : c.contacts) {
        const Vec3 local = t.inverseTransformPoint(p.point);
        // In the car's own frame, a normal within about 45 degrees of its up direction counts as a
        // knock from below, such as a kerb or a hard landing.
        if (damage.ignoreUnderside && (toLocal * p.normal).y > 0.7f) continue;  // pushed up from below
        if (local.z > damage.frontZoneStart) {
            addDamage(PartKind::FrontBumper, share);
            addDamage(PartKind::Hood, share * damage.hoodShare);
        } else if (local.z < damage.rearZoneStart) {
            addDamage(PartKind::RearBumper, share);
            addDamage(PartKind::Trunk, share * damage.trunkShare);
        } else {
            addDamage(PartKind::Door, share);
        }
    }
}

void Vehicle::reflect(Reflector<Vehicle>& r) {
    // Bindings in screen files find these operations and fields by their names here, so renaming
    // one breaks the data that uses it.
    r.method("repair", &Vehicle::repair)
        .method("changeGear", &Vehicle::changeGear)
        .method("makeActive", &Vehicle::makeActive)
        .method("setNeutral", &Vehicle::setNeutral)
        .method("setSemiAutomatic", &Vehicle::setSemiAutomatic)
        .method("isGrounded", &Vehicle::isGrounded)
        .method("speedKmh", &Vehicle::speedKmh)
        .method("gear", &Vehicle::gear)
        .field("throttle", &Vehicle::throttle)
        .field("brake", &Vehicle::brake)
        .field("steering", &Vehicle::steering)
        .field("neutral", &Vehicle::neutral);
}

// --- controls -------------------------------------------------------------------------------

namespace {
struct DrivingKeys {
    bool up, down, left, right, space;
    bool any() const { return up || down || left || right || space; }
};
// Takes the key test as a parameter, so that held keys and fresh presses share one key layout.
DrivingKeys drivingKeys(bool (*held)(const std::string&)) {
    return {held("up") || held("w"), held("down") || held("s"), held("left") || held("a"),
            held("right") || held("d"), held("space")};
}
}  // namespace

bool KeyboardDriver::drivingKeyHeld() { return drivingKeys(&Input::key).any(); }
bool KeyboardDriver::drivingKeyPressed() { return drivingKeys(&Input::keyDown).any(); }

void KeyboardDriver::update() {
    Vehicle* v = target ? target.get() : Vehicle::active().get();
    if (!v) return;
    const auto [up, down, left, right, space] = drivingKeys(&Input::key);
    const bool any = up || down || left || right || space;
    // Hands off the inputs while no key is held, so on-screen controls can drive too.
    if (!any && !engaged_) return;
    bool gas = up, stop = down;
    if (reverseAtStandstill) {
        const float speed = v->forwardSpeedKmh();
        // Down shifts into reverse only once the car goes forward at less than 1 km/h; above that
        // it brakes. Up does the same the other way round.
        if (down && !up && v->gear() >= 0 && speed < 1.0f) v->changeGear(-1);
        if (up && !down && v->gear() < 0 && speed > -1.0f) v->changeGear(0);
        if (v->gear() < 0) std::swap(gas, stop);  // in reverse, "down" drives and "up" brakes
    }
    // Left and right held together cancel out to straight ahead.
    feel.ease(gas ? 1.0f : 0.0f, stop ? 1.0f : 0.0f, (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f), true, space,
              float(Time::deltaTime()));
    feel.write(*v);
    // Stays engaged after the last key is let go until the eased inputs have reached zero and the
    // zeros are written; stopping earlier would leave the car with its last throttle.
    engaged_ = any || !feel.idle();
}

void VehicleControls::showSteering(bool wheelControl) {
    if (SceneObject* w = wheel.get(); w && w->activeSelf() != wheelControl) w->setActive(wheelControl);
    if (SceneObject* t = turnButtons.get(); t && t->activeSelf() == wheelControl) t->setActive(!wheelControl);
    const Slider* s = wheel ? wheel->get<Slider>() : nullptr;
    // Only a change of the slider counts, so an angle set through setSteeringWheelAngle is not
    // overwritten at each frame by a slider nobody moved.
    if (s && s->value() != wheelSeen_) {
        wheelSeen_ = s->value();
        steeringWheelAngle = wheelSeen_;
    }
}

void VehicleControls::update() {
    const bool wheel = VehicleSettings::mobileControlType == MobileControlType::SteeringWheel;
    showSteering(wheel);
    Vehicle* v = Vehicle::active().get();
    if (!v) return;
    const float angle = std::isfinite(steeringWheelAngle) ? steeringWheelAngle : 0.0f;
    const float tilted = std::isfinite(tilt) ? std::clamp(tilt, -1.0f, 1.0f) : 0.0f;
    const bool steered = tiltSteer ? tilted != 0.0f : wheel ? angle != 0.0f : (left || right);
    const bool any = gas || brakePedal || handbrakeHeld || steered;
    if (!any && !engaged_) return;
    // Tilt comes before the wheel, and the wheel before the buttons. A wheel turned 90 degrees
    // with a lock of 180 steers by 0.5; a lock of zero steers nothing.
    const float steer = tiltSteer ? tilted
                        : wheel   ? (steeringWheelLock > 0.0f ? std::clamp(angle / steeringWheelLock, -1.0f, 1.0f) : 0.0f)
                                  : (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    feel.response = tiltSteer ? SteerResponse{} : wheel ? wheelResponse : buttonResponse;
    // Only the turn buttons are ramped; tilt and wheel already give a position that moves as the
    // hand does.
    feel.ease(gas ? 1.0f : 0.0f, brakePedal ? 1.0f : 0.0f, steer, !wheel && !tiltSteer, handbrakeHeld,
              float(Time::deltaTime()));
    feel.write(*v);
    engaged_ = any || !feel.idle();
}

// Steering from elsewhere (the keyboard) turns the wheel as a finger would; the angle is
// taken as seen, so the wheel does not then steer the car itself. A wheel that a finger (or
// the wheel's own angle) is steering with is left to it.
void VehicleControls::lateUpdate() {
    SceneObject* w = wheel.get();
    Slider* s = w ? w->get<Slider>() : nullptr;
    const Vehicle* car = Vehicle::active().get();
    if (engaged_ || !car || !s || !w->activeInHierarchy() || !std::isfinite(car->steering)) return;
    const float angle = std::clamp(car->steering, -1.0f, 1.0f) * steeringWheelLock;
    if (s->value() == angle) return;
    s->setValue(angle);
    // Reads back what the slider holds, so that showSteering finds no difference next frame and
    // leaves steeringWheelAngle alone.
    wheelSeen_ = s->value();
}

void VehicleControls::onDisable() {
    // Only when it was feeding the car: another input (the keyboard) may be driving it.
    if (!engaged_) return;
    engaged_ = false;
    // Without this, the old eased throttle would be the starting point when the controls come
    // back.
    feel.reset();
    Vehicle* v = Vehicle::active().get();
    if (!v) return;
    v->throttle = 0.0f;
    v->brake = 0.0f;
    v->steering = 0.0f;
    v->handbrake = false;
}

void VehicleControls::reflect(Reflector<VehicleControls>& r) {
    r.method("setGas", &VehicleControls::setGas)
        .method("setBrake", &VehicleControls::setBrake)
        .method("setLeft", &VehicleControls::setLeft)
        .method("setRight", &VehicleControls::setRight)
        .method("setHandbrake", &VehicleControls::setHandbrake)
        .method("setSteeringWheelAngle", &VehicleControls::setSteeringWheelAngle)
        .field("steeringWheelAngle", &VehicleControls::steeringWheelAngle)
        .field("wheel", &VehicleControls::wheel)
        .field("turnButtons", &VehicleControls::turnButtons)
        .field("gas", &VehicleControls::gas)
        .field("brakePedal", &VehicleControls::brakePedal);
}

}  // namespace pk

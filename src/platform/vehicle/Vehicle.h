#pragma once
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/vehicle/PedalFeel.h"
#include "platform/visual/Visual.h"

class btRaycastVehicle;
class btRigidBody;

namespace pk {

class RigidBody;

// How the on-screen controls drive a car on a phone.
enum class MobileControlType { TouchScreen, SteeringWheel };

// Package-wide choices the game makes before a level starts.
struct VehicleSettings {
    static inline MobileControlType mobileControlType = MobileControlType::SteeringWheel;
};

// Body parts that take damage, numbered as the game reads them.
enum class PartKind { Hood = 0, Trunk = 1, Door = 2, FrontBumper = 3, RearBumper = 4 };
constexpr int kPartKinds = 5;

struct WheelDef {
    Vec3 position{0.0f};  // suspension mount in the body's local space
    float radius = 0.34f;
    float suspensionRestLength = 0.3f;
    float suspensionStiffness = 25.0f;  // per unit of body mass
    float dampingCompression = 4.4f;
    float dampingRelaxation = 2.3f;
    float maxTravel = 0.25f;  // metres either side of rest
    float frictionSlip = 1.8f;
    float rollInfluence = 0.1f;
    bool steered = false;
    bool driven = false;
    bool handbrake = false;  // held by the handbrake
    Ref<SceneObject> visual;  // posed at the wheel each frame when set
};

struct EngineDef {
    std::vector<std::pair<float, float>> torqueCurve{  // rpm -> newton metres, rising rpm
        {1000, 190}, {2500, 260}, {4000, 290}, {5500, 270}, {6500, 230}};
    float idleRpm = 900.0f;
    float maxRpm = 6800.0f;
    std::vector<float> gearRatios{3.5f, 2.1f, 1.45f, 1.1f, 0.9f};  // forward gears 0..n-1
    float reverseRatio = 3.3f;
    float finalDrive = 3.6f;
    float shiftUpRpm = 6000.0f;
    float shiftDownRpm = 2500.0f;
    float shiftTime = 0.25f;  // seconds without drive while a gear goes in
    float engineBraking = 0.15f;  // of the peak torque, against the wheels with the pedal up
    // Of the range above idle: the revs a full pedal holds while the clutch slips at a launch.
    float launchShare = 0.45f;
    // The torque curve at an rpm (linear between points, flat beyond the ends).
    float torqueAt(float rpm) const;
};

// How collisions turn into damage.
struct DamageModel {
    float impulseToPercent = 0.003f;  // percent per newton-second reaching a part (about 30 % at 30 km/h for 1.2 t)
    float minImpulse = 300.0f;        // gentler collisions leave no mark
    float frontZoneStart = 1.0f;      // local z above which a hit is frontal
    float rearZoneStart = -1.0f;      // local z below which a hit is at the back
    float hoodShare = 0.8f;           // of a frontal hit, next to the front bumper's full share
    float trunkShare = 0.8f;
    bool ignoreUnderside = true;      // contacts from straight below (landings) do no damage
};

// A car on Bullet's ray-cast vehicle: four (or more) suspended wheels on the RigidBody of its
// object, an engine with a torque curve and gears, brakes and steering, and a damage model.
// Inputs are set every frame by the controls; they act at the next physics steps.
//
// Gears: 0 .. n-1 forward, -1 reverse; `neutral` cuts the drive. With semi-automatic
// shifting on, forward gears change by rpm; reverse and neutral stay as chosen.
class Vehicle : public Component {
    PK_COMPONENT(Vehicle)
public:
    Vehicle();
    ~Vehicle() override;

    std::vector<WheelDef> wheels = fourWheels(0.8f, 1.35f, -1.3f, -0.1f, 0.34f);
    EngineDef engine;
    DamageModel damage;
    float brakePerMass = 8.0f;        // newtons per kilogram of the car over all wheels at full brake
    float brakeAssist = 0.12f;        // more of it per m/s of speed: a stop from speed presses harder
    float brakeBuildTime = 0.1f;      // seconds for the brake to bite fully once pressed
    float handbrakeForce = 6000.0f;   // newtons over the handbrake wheels
    float maxSteerAngle = 35.0f;      // degrees at full lock, at low speed
    float highSpeedSteerFactor = 0.4f;  // of full lock left at 120 km/h
    float steerSpeed = 4.0f;          // steering travel per second (full lock is 1)
    float dragCoefficient = 0.9f;     // air drag, newtons per (m/s)^2
    float rollingResistance = 0.015f; // of the weight
    float reverseCapKmh = 20.0f;
    // The pedal asks for a speed as much as for torque: a third of it (crawlPedal) settles at
    // crawlKmh, and the speed asked for grows with the pedal's power `pedalProgression`, so
    // that a full pedal asks for no limit at all.
    float crawlKmh = 7.0f;
    float crawlPedal = 1.0f / 3.0f;
    float pedalProgression = 4.0f;
    // With the pedal up and slower than this the car is held where it stands, on a slope too.
    float holdBelowKmh = 1.0f;

    // Inputs.
    float throttle = 0.0f;  // 0..1
    float brake = 0.0f;     // 0..1
    bool handbrake = false;
    float steering = 0.0f;  // -1 left .. 1 right
    bool neutral = false;
    bool semiAutomaticShifting = true;

    // The engine sound: its volume and the pitch below follow the rpm. Its output mixer is
    // the game's to set.
    Ref<AudioSource> engineSound;
    // The tyres' squeal: started while the wheels slide, its volume how hard they slide,
    // stopped once they grip again.
    Ref<AudioSource> tyreSound;
    // 0 while every wheel on the ground grips, up to 1 for a wheel sliding outright.
    float tyreSlip() const { return slip_; }
    float idleVolume = 0.35f, fullVolume = 1.0f;
    float idlePitch = 0.8f, fullPitch = 2.0f;
    // Whether this car becomes the active one when it wakes (the player car does; traffic need not).
    bool claimActiveOnAwake = true;
    // Called by repair(), for body parts the game restores (dents, loose panels).
    std::function<void()> onRepair;

    // Four wheels: front pair steered, rear pair driven and held by the handbrake.
    static std::vector<WheelDef> fourWheels(float halfTrack, float frontZ, float rearZ, float mountY, float radius);

    // The active player vehicle (empty when none).
    static Ref<Vehicle> active();
    void makeActive();

    int gear() const { return gear_; }
    int forwardGears() const { return static_cast<int>(engine.gearRatios.size()); }
    // Starts a change to `gear` (-1 reverse, 0..n-1 forward); other numbers are logged and ignored.
    void changeGear(int gear);
    void setNeutral(bool on) { neutral = on; }
    void setSemiAutomatic(bool on) { semiAutomaticShifting = on; }
    bool shifting() const { return shiftTimer_ > 0.0f; }

    // The engine's speed as heard: the drivetrain's, or more while the clutch slips at a
    // launch or the engine runs free (neutral, a shift, the brake held). The drive and the
    // shifting read the drivetrain's alone, so the revs change nothing in how the car moves.
    float rpm() const { return revs_; }
    // True while the car is held at a standstill (no pedal, nearly stopped).
    bool holding() const { return holding_; }
    // Speed along the car's heading; forwardSpeedKmh is negative when rolling backwards.
    float speedKmh() const;
    float forwardSpeedKmh() const;
    // True when at least one wheel touches the ground.
    bool isGrounded() const;
    int wheelsOnGround() const;
    bool wheelInContact(int wheel) const;
    // What a wheel stands on as of the last step: the object of the rigid body it touches, or
    // of the static collider; nullptr in the air.
    SceneObject* wheelGround(int wheel) const;
    float enginePitch() const { return pitch_; }

    float damagePercentage(PartKind part) const;
    float damagePercentage(int part) const;  // 0..4; others log and read 0
    void addDamage(PartKind part, float percent);
    // Damage back to 0 and body parts restored.
    void repair();

    // World pose of a wheel (as of the last step).
    std::pair<Vec3, Quat> wheelPose(int wheel) const;
    // A wheel's steer, spin and suspension travel as of the last step (all 0 before the first,
    // and for a wheel it does not have).
    WheelState wheelState(int wheel) const;

    void awake() override;
    void onDisable() override;
    void onDestroy() override;
    void fixedUpdate() override;
    void update() override;
    void lateUpdate() override;
    void onCollisionEnter(const Collision& collision) override;

    static void reflect(Reflector<Vehicle>& r);

    // For the ray-cast vehicle's helpers.
    struct Rig;

private:
    bool ensureRig();
    void dropRig();
    void updateEngine(float dt, float forwardSpeed);
    void updateRevs(float dt, float gas, bool clutchOpen, float drive);
    void updateTyreSound();
    float drivenRadius() const;
    static constexpr float kSqueakFreeKmh = 5.0f;  // slower than this, a sliding tyre makes no squeal
    static constexpr float kRevsRise = 8.0f, kRevsFall = 3.0f;  // per second, of the way to the revs asked for

    std::unique_ptr<Rig> rig_;
    int gear_ = 0;
    float shiftTimer_ = 0.0f;
    float rpm_ = 900.0f;   // the drivetrain's: the wheels' speed through the gear (free in neutral)
    float revs_ = 900.0f;  // the engine's, for its sound
    float steerNow_ = 0.0f;
    float pitch_ = 0.8f;
    float slip_ = 0.0f;
    float brakeHeld_ = 0.0f;  // seconds the brake pedal has been down
    bool holding_ = false;
    std::array<float, kPartKinds> damage_{};
    bool warnedNoBody_ = false;
    static inline Ref<Vehicle> active_;
};

// Drives a vehicle (the active one unless told) from the keyboard: up/w throttle, down/s
// brake, left/a and right/d steer, space the handbrake. Braking at a standstill engages
// reverse and throttle at a standstill in reverse engages first gear, when asked to. The
// pedal and the steering ease in and out (`feel`).
class KeyboardDriver : public Component {
    PK_COMPONENT(KeyboardDriver)
public:
    Ref<Vehicle> target;
    bool reverseAtStandstill = true;
    PedalFeel feel;
    void update() override;

    // Any of the keys that drive (arrows, WASD, space) is held this frame / went down this frame.
    static bool drivingKeyHeld();
    static bool drivingKeyPressed();

private:
    bool engaged_ = false;
};

// Pedal and button states for the on-screen controls. Buttons bind to its operations; each
// frame it feeds the active vehicle while any control is held (and until the eased inputs
// are back at rest). With the steering-wheel control type the wheel angle steers, else the
// left/right buttons; the pedal and the buttons' steering ease in and out (`feel`).
class VehicleControls : public Component {
    PK_COMPONENT(VehicleControls)
public:
    bool gas = false;
    bool brakePedal = false;
    bool left = false;
    bool right = false;
    bool handbrakeHeld = false;
    float steeringWheelAngle = 0.0f;  // degrees, negative to the left
    float steeringWheelLock = 450.0f; // the angle that means full lock
    PedalFeel feel;
    // The player's feel for each way to steer, and tilt steering: while `tiltSteer` is set
    // the device's tilt, fed already shaped as `tilt` (-1 to 1), steers instead.
    SteerResponse wheelResponse, buttonResponse;
    bool tiltSteer = false;
    float tilt = 0.0f;
    // The canvas's two ways to steer; the one the control type asks for is shown. A slider on
    // the wheel turns it by touch (its value in degrees).
    Ref<SceneObject> wheel;
    Ref<SceneObject> turnButtons;

    void setGas(bool held) { gas = held; }
    void setBrake(bool held) { brakePedal = held; }
    void setLeft(bool held) { left = held; }
    void setRight(bool held) { right = held; }
    void setHandbrake(bool held) { handbrakeHeld = held; }
    void setSteeringWheelAngle(float degrees) { steeringWheelAngle = degrees; }

    void update() override;
    // After every control has fed the car this frame: the wheel shows where the car steers.
    void lateUpdate() override;
    // A hidden control canvas can no longer feed the car, so it lets go of it on the way out.
    void onDisable() override;
    static void reflect(Reflector<VehicleControls>& r);

private:
    void showSteering(bool wheelControl);

    bool engaged_ = false;
    float wheelSeen_ = 0.0f;  // the wheel slider's value last taken, so other inputs keep theirs
};

}  // namespace pk

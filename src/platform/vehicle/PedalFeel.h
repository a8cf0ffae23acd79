#pragma once
#include "platform/vehicle/SteerResponse.h"
#include <cstdint>

namespace pk {

class Vehicle;

// How a player's held controls reach a car. The pedal eases in (a short tap barely moves the
// car) and lets go quickly; key and button steering travels towards full lock and back at a
// hand's pace; and a control held for a single frame still reaches a physics step, as frames
// and steps do not come in step (60 frames against 50 steps a second).
class PedalFeel {
public:
    float pedalRise = 2.0f;    // throttle gained per second while the pedal is held
    float pedalFall = 8.0f;    // lost per second once let go
    float steerRise = 2.5f;    // steering travel per second towards the held side
    float steerReturn = 5.0f;  // back towards the centre
    SteerResponse response;    // what the eased steer becomes on the car

    struct Inputs {
        float throttle = 0.0f;
        float brake = 0.0f;
        float steering = 0.0f;
        bool handbrake = false;
    };

    // Eases towards the held controls over `dt` seconds. `steer` is the held direction or
    // position (-1..1); with `rampSteer` off it is taken as it is (a steering wheel's angle).
    const Inputs& ease(float gas, float brake, float steer, bool rampSteer, bool handbrake, float dt);
    // Writes the eased inputs to the car, unless that would take back an input no physics
    // step has seen yet; then they are written at a later frame. True when written.
    bool write(Vehicle& car);
    // Nothing held, and the car told so.
    bool idle() const;
    // Lets go of everything at once (a control that is hidden).
    void reset() { now_ = written_ = Inputs{}; }

private:
    Inputs now_;
    Inputs written_;
    std::int64_t stepAtWrite_ = -1;
};

}  // namespace pk

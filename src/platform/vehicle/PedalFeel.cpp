/*
 * Eases held controls into smooth inputs and hands them to a car. Each frame the eased state moves
 * towards the controls, then is written to the vehicle, with the steering passing through the
 * response curve on the way. The last written inputs and the physics step they were written at are
 * kept, so that a release can wait until a step has seen the press.
 */
#include "platform/vehicle/PedalFeel.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"
#include "platform/vehicle/Vehicle.h"

namespace pk {

namespace {
float toward(float from, float to, float up, float down, float dt) {
    if (!std::isfinite(to)) to = 0.0f;
    // Moving away from zero eases at `up`; towards zero (or across it) at `down`.
    const bool away = std::abs(to) > std::abs(from) && (from == 0.0f || (to > 0.0f) == (from > 0.0f));
    const float step = (away ? up : down) * dt;
    return from + std::clamp(to - from, -step, step);
}

// Lower: some input is smaller in size than what was written.
bool lowers(const PedalFeel::Inputs& next, const PedalFeel::Inputs& last) {
    return next.throttle < last.throttle || next.brake < last.brake || std::abs(next.steering) < std::abs(last.steering) ||
           (last.handbrake && !next.handbrake);
}
}  // namespace

const PedalFeel::Inputs& PedalFeel::ease(float gas, float brake, float steer, bool rampSteer, bool handbrake, float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    now_.throttle = toward(now_.throttle, std::clamp(gas, 0.0f, 1.0f), pedalRise, pedalFall, dt);
    now_.brake = std::clamp(brake, 0.0f, 1.0f);  // the car's brake bites in by itself
    const float s = std::isfinite(steer) ? std::clamp(steer, -1.0f, 1.0f) : 0.0f;
    now_.steering = rampSteer ? toward(now_.steering, s, steerRise, steerReturn, dt) : s;
    now_.handbrake = handbrake;
    return now_;
}

bool PedalFeel::idle() const {
    const auto zero = [](const Inputs& i) { return i.throttle == 0.0f && i.brake == 0.0f && i.steering == 0.0f && !i.handbrake; };
    return zero(now_) && zero(written_);
}

bool PedalFeel::write(Vehicle& car) {
    // With 60 frames to 50 steps, some frames have no step between them. A tap let go in such a
    // frame would vanish, so the whole write waits until the step count moves.
    if (Time::stepCount() == stepAtWrite_ && lowers(now_, written_)) return false;
    car.throttle = now_.throttle;
    car.brake = now_.brake;
    car.steering = response.shape(now_.steering);
    car.handbrake = now_.handbrake;
    written_ = now_;
    stepAtWrite_ = Time::stepCount();
    return true;
}

}  // namespace pk

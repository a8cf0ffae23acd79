/*
 * Keeps one mutex-guarded state for the whole process: pulse() limits a request, queues it and
 * then drives the installed motor, while take() empties the queue.
 */
#include "platform/engine/Vibration.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace pk {

namespace {
struct VibrationState {
    std::mutex mutex;
    Vibration::Motor motor;
    std::vector<Vibration::Pulse> asked;
};
VibrationState& state() {
    static VibrationState s;
    return s;
}
// A long session that never takes its pulses stays flat.
constexpr std::size_t kKeptPulses = 256;
}  // namespace

void Vibration::pulse(int ms, float strength) {
    if (ms <= 0) return;
    const Pulse p{std::min(ms, kLongestMs), std::clamp(strength, 0.0f, 1.0f)};
    Motor motor;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        // When full, the oldest pulse makes room: after 257 requests, take() returns the 2nd to
        // the 257th.
        if (s.asked.size() >= kKeptPulses) s.asked.erase(s.asked.begin());
        s.asked.push_back(p);
        // Copied so the call runs unlocked; a motor calling back into this class would otherwise
        // deadlock.
        motor = s.motor;
    }
    if (motor) motor(p);
}

void Vibration::setMotor(Motor motor) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.motor = std::move(motor);
}

std::vector<Vibration::Pulse> Vibration::take() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.asked, {});
}

}  // namespace pk

#pragma once
#include <functional>
#include <vector>

namespace pk {

// The device's vibration motor. Game code asks for a pulse; the platform installs the motor
// that makes it (the browser's vibration call; none headless or on a desktop). Every pulse
// asked for is also kept until taken, so a headless test sees what a player would feel.
class Vibration {
public:
    struct Pulse {
        int ms;          // how long, in milliseconds
        float strength;  // 0 to 1; a motor with one strength ignores it
    };
    using Motor = std::function<void(const Pulse&)>;

    // A pulse of `ms` milliseconds (at most kLongestMs; 0 or less asks for nothing).
    static void pulse(int ms, float strength = 1.0f);
    // The platform's motor; an empty one for none.
    static void setMotor(Motor motor);
    // The pulses asked for since the last call, oldest first.
    static std::vector<Pulse> take();

    static constexpr int kLongestMs = 1000;
};

}  // namespace pk

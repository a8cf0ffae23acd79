#pragma once

namespace pk {

// The windowed build's vibration motor: the first haptic device with a rumble (a phone's
// motor, a game controller), through SDL; none found leaves Vibration without a motor.
class SdlRumble {
public:
    // Finds a device and installs it as Vibration's motor; false when there is none.
    static bool install();
    // Takes the motor away again and closes the device.
    static void remove();
};

}  // namespace pk

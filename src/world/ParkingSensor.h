#pragma once
#include <string>

#include "core/AidWatch.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"

// Parking beeps: rays from both bumpers find the nearest obstacle ahead or behind the car,
// and rays from its four corners outward the nearest beside it (a parked car slid past);
// the closer it is, the faster the beeps, and below kContinuousMetres the tone holds. The
// beeps play on this object's own audio source, so they never cut the game's effects, and
// follow the sound switch and the vehicle level like the car's other sounds. The component
// sits on a child of the car; its rays start from the bumper faces in the car's frame.
class ParkingSensor : public pk::Component {
    PK_COMPONENT(ParkingSensor)
public:
    static constexpr float kRangeMetres = 1.5f;
    static constexpr float kContinuousMetres = 0.3f;
    // Seconds from one beep to the next at the edge of the range and just outside the
    // continuous tone.
    static constexpr float kSlowestInterval = 0.8f, kFastestInterval = 0.15f;
    // Parking speeds only: faster than this the car is driving past, not parking.
    static constexpr float kActiveKmh = 15.0f;

    // The car's bumper faces along its z axis, the bumper rays' offset either side of the
    // middle, its side faces along x and the rays' height, in the car's own space.
    float frontBumper = 2.0f, rearBumper = -2.0f, halfWidth = 0.8f, sideFace = 0.9f, rayHeight = 0.5f;
    // How far in from each bumper the side rays start.
    static constexpr float kCornerInset = 0.3f;
    pk::ClipRef beep, tone;
    // The player's beeps switch as last looked at (absent: on).
    bool enabledBySetting = true;

    // Metres from a bumper or a side to the nearest obstacle in range; -1 when none (read by
    // tests and the driver).
    float nearest = -1.0f;
    // Seconds between beeps now; 0 while the tone holds or nothing is near.
    float interval = 0.0f;

    static float intervalFor(float metres);

    void start() override;
    void update() override;
    void onDisable() override;

    static void reflect(pk::Reflector<ParkingSensor>& r);

private:
    float measure() const;
    void silence();

    AidWatch switch_{PlayerAids::Aid::Beeps};
    pk::AudioSource* source_ = nullptr;
    bool holding_ = false;
    double sinceBeep_ = 0.0;
};

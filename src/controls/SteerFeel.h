#pragma once
#include <array>
#include <string>

#include "platform/vehicle/SteerResponse.h"

namespace pk {
class StoredSettings;
}

// The player's steering sensitivity and dead zone for each way to steer, stored together as
// one JSON string under "SteerFeel" once the player changes one, e.g.
// {"wheel":{"sensitivity":1.5,"deadZone":0.05},"tilt":{...}}. An absent key, scheme or value
// reads as its default, which steers as the game always has (tilt, new, keeps a small dead
// zone so a hand's tremor does not steer).
class SteerFeel {
public:
    enum class Scheme { Wheel, Arrows, Keys, Tilt };
    static constexpr int kSchemes = 4;
    static constexpr const char* kKey = "SteerFeel";
    // Sensitivity 2.5 turns the 450 degree wheel to full lock in 180 degrees, one thumb's drag.
    static constexpr float kMinSensitivity = 0.5f, kMaxSensitivity = 2.5f, kMaxDeadZone = 0.3f;
    static constexpr float kTiltDeadZone = 0.08f;

    static const char* nameOf(Scheme scheme);
    static pk::SteerResponse byDefault(Scheme scheme);

    // From the store: bad JSON or values out of range are logged and read as the defaults.
    static SteerFeel load(const pk::StoredSettings& store);
    static SteerFeel load();  // from the game's store
    void store(pk::StoredSettings& store) const;
    void store() const;

    const pk::SteerResponse& of(Scheme scheme) const { return responses_[static_cast<int>(scheme)]; }
    // Clamped into the ranges above.
    void set(Scheme scheme, const pk::SteerResponse& response);

    SteerFeel();  // every scheme at its default

private:
    std::array<pk::SteerResponse, kSchemes> responses_;
};

#pragma once
#include <optional>

#include "controls/SteerFeel.h"
#include "platform/engine/Engine.h"

namespace pk {
class VehicleControls;
}

// The player's steering settings in a level: at start it gives both control canvases and the
// keyboard their steering feel (SteerFeel), and while tilt steering is switched on
// ("TiltSteer") and the device reads its tilt, the tilt steers: about `fullLockDegrees` of
// roll from the level's first reading for full lock, shaped by the tilt's feel. Without a
// reading the layout's own steering stays.
class DrivingFeel : public pk::Component {
    PK_COMPONENT(DrivingFeel)
public:
    float fullLockDegrees = 25.0f;

    void start() override;
    void update() override;

    // The steer (-1 to 1) for a roll of `rollDeg` with the level's first at `centreDeg`.
    float tiltSteer(float rollDeg, float centreDeg) const;

    static void reflect(pk::Reflector<DrivingFeel>& r);

private:
    pk::VehicleControls* canvas(int i) const;

    SteerFeel feel_;
    bool tilt_ = false;
    std::optional<float> centre_;
};

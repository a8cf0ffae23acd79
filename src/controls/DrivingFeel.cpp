/*
 * Feeds the player's stored steering settings to whatever steers the car. Start reads them once
 * and hands out the wheel, arrow and key responses; update then writes the tilt steer to both
 * canvases. A setting changed later takes effect only when start runs again.
 */
#include "controls/DrivingFeel.h"

#include <algorithm>

#include "controls/ControlSwitch.h"
#include "platform/input/Tilt.h"
#include "platform/vehicle/Vehicle.h"

namespace {
constexpr const char* kCanvases[] = {"Canvas/KestrelCanvas", "Canvas/KestrelCanvasRHS"};
}

pk::VehicleControls* DrivingFeel::canvas(int i) const {
    pk::SceneObject* o = pk::Engine::current().findPath(kCanvases[i]);
    return o ? o->get<pk::VehicleControls>() : nullptr;
}

void DrivingFeel::start() {
    feel_ = SteerFeel::load();
    tilt_ = ControlSwitch::tiltOn();
    for (int i = 0; i < 2; ++i)
        if (pk::VehicleControls* c = canvas(i)) {
            c->wheelResponse = feel_.of(SteerFeel::Scheme::Wheel);
            c->buttonResponse = feel_.of(SteerFeel::Scheme::Arrows);
        }
    if (pk::SceneObject* car = pk::findWithTag("Player"))
        if (auto* keys = car->get<pk::KeyboardDriver>()) keys->feel.response = feel_.of(SteerFeel::Scheme::Keys);
}

float DrivingFeel::tiltSteer(float rollDeg, float centreDeg) const {
    // At least one degree, so a zero or negative setting can neither divide by zero nor reverse
    // the steering.
    const float lock = std::max(fullLockDegrees, 1.0f);
    // With a lock of 25, a roll of 20 about a centre of 10 gives 10 / 25 = 0.4 before shaping; 35
    // and beyond gives 1.
    return feel_.of(SteerFeel::Scheme::Tilt).shape(std::clamp((rollDeg - centreDeg) / lock, -1.0f, 1.0f));
}

void DrivingFeel::update() {
    if (!tilt_) return;
    const std::optional<pk::Tilt::Reading> reading = pk::Tilt::latest();
    // Centred on the way the player holds the phone when the level begins.
    if (reading && !centre_) centre_ = reading->rollDeg;
    const float steer = reading ? tiltSteer(reading->rollDeg, *centre_) : 0.0f;
    for (int i = 0; i < 2; ++i)
        if (pk::VehicleControls* c = canvas(i)) {
            c->tiltSteer = reading.has_value();
            c->tilt = steer;
        }
}

void DrivingFeel::reflect(pk::Reflector<DrivingFeel>& r) { r.field("fullLockDegrees", &DrivingFeel::fullLockDegrees); }

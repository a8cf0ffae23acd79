#include "platform/vehicle/VehicleLook.h"

#include <cmath>

#include "platform/vehicle/Vehicle.h"

namespace pk {

namespace {
void light(const std::vector<Ref<Visual>>& lamps, bool lit) {
    for (const auto& lamp : lamps)
        if (lamp) lamp->setLit(lit);
}
}  // namespace

void VehicleLook::lateUpdate() {
    const Vehicle* car = vehicle.get();
    if (!car) return;
    for (std::size_t i = 0; i < wheels.size(); ++i)
        if (Visual* wheel = wheels[i].get()) wheel->setWheel(car->wheelState(static_cast<int>(i)));
    // A pedal resting a hair above zero is not braking; a NaN from a broken control is not either.
    light(brakeLights, std::isfinite(car->brake) && car->brake > 0.01f);
    light(reverseLights, car->gear() < 0 && !car->neutral);
}

void VehicleLook::reflect(Reflector<VehicleLook>& r) {
    r.field("vehicle", &VehicleLook::vehicle);
}

}  // namespace pk

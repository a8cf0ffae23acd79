#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/visual/Visual.h"

namespace pk {

class Vehicle;

// Carries a vehicle's state to its looks after every frame: each wheel's steer, spin and
// suspension travel, brake lights lit while braking and reverse lights while in reverse.
class VehicleLook : public Component {
    PK_COMPONENT(VehicleLook)
public:
    Ref<Vehicle> vehicle;
    std::vector<Ref<Visual>> wheels;  // index = the vehicle's wheel number
    std::vector<Ref<Visual>> brakeLights;
    std::vector<Ref<Visual>> reverseLights;

    void lateUpdate() override;

    static void reflect(Reflector<VehicleLook>& r);
};

}  // namespace pk

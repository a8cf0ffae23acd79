#pragma once
#include "platform/engine/Engine.h"

// On the car's roof trigger volume: the car has landed on its roof when the volume stays in
// a floor or a container.
class CarRoofTrigger : public pk::Component {
    PK_COMPONENT(CarRoofTrigger)
public:
    void onTriggerStay(const pk::TriggerContact& other) override;
};

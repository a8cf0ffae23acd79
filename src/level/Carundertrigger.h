#pragma once
#include "platform/engine/Engine.h"

// On the car's underside trigger volume: the car is stranded when its underside runs onto an
// incline's edge or a container.
class Carundertrigger : public pk::Component {
    PK_COMPONENT(Carundertrigger)
public:
    void onTriggerEnter(const pk::TriggerContact& other) override;
};

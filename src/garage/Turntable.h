#pragma once
#include "platform/engine/Engine.h"

// The showroom's turntable: turns every car model under `models` about its own vertical axis,
// on unscaled time, since the menu may hold the game's clock still.
class Turntable : public pk::Component {
    PK_COMPONENT(Turntable)
public:
    pk::Ref<pk::SceneObject> models;
    float degreesPerSecond = 20.0f;

    void update() override;
    float angle() const { return angle_; }

    static void reflect(pk::Reflector<Turntable>& r);

private:
    float angle_ = 0.0f;
};

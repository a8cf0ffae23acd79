#pragma once
#include "platform/engine/Engine.h"

// Brake lights that show exactly while the space key is held.
class Df : public pk::Component {
    PK_COMPONENT(Df)
public:
    pk::Ref<pk::SceneObject> breaklights;

    void update() override;

    static void reflect(pk::Reflector<Df>& r);
};

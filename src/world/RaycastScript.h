#pragma once
#include "platform/engine/Engine.h"

// Carried by some scene objects; has no fields and does nothing.
class RaycastScript : public pk::Component {
    PK_COMPONENT(RaycastScript)
};

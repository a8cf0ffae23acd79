#pragma once
#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

// The header's line naming the three-star park ("★★★ within 20 cm and 3°, no touch") while
// the level waits for its first touch; gone once the run starts.
class StarsGoal : public pk::Component {
    PK_COMPONENT(StarsGoal)
public:
    pk::Ref<pk::Text> Value;

    void start() override;
    void update() override;

    static void reflect(pk::Reflector<StarsGoal>& r);
};

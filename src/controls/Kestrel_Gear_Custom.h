#pragma once
#include "platform/engine/Engine.h"
#include "platform/ui/Scrollbar.h"

// Holds the gear sliders of both control layouts so that moving one moves the other.
class Kestrel_Gear_Custom : public pk::Component {
    PK_COMPONENT(Kestrel_Gear_Custom)
public:
    static inline pk::Ref<Kestrel_Gear_Custom> Instance;

    float gearNumber = 0.0f;
    pk::Ref<pk::Scrollbar> gearSliderL;  // "ScrollbarGL", found when created
    pk::Ref<pk::Scrollbar> gearSliderR;  // "ScrollbarGR", found when created

    void awake() override;

    static void reflect(pk::Reflector<Kestrel_Gear_Custom>& r);
};

/*
 * Looks up both gear sliders by name on creation and publishes them through Instance, where
 * GearSliderControl reaches them to mirror a gear change.
 */
#include "controls/Kestrel_Gear_Custom.h"

#include "platform/engine/Log.h"

namespace {
pk::Ref<pk::Scrollbar> findSlider(const char* name) {
    pk::SceneObject* found = pk::find(name);
    // A missing object and one without a scrollbar both end as null, which the mirroring skips.
    pk::Scrollbar* slider = found ? found->get<pk::Scrollbar>() : nullptr;
    if (!slider) pk::Log::error(std::string("Kestrel_Gear_Custom: no active gear slider named \"") + name + "\"");
    return slider;
}
}  // namespace

void Kestrel_Gear_Custom::awake() {
    Instance = this;
    gearNumber = 0.0f;
    gearSliderL = findSlider("ScrollbarGL");
    gearSliderR = findSlider("ScrollbarGR");
}

void Kestrel_Gear_Custom::reflect(pk::Reflector<Kestrel_Gear_Custom>& r) {
    r.field("gearNumber", &Kestrel_Gear_Custom::gearNumber)
        .field("gearSliderL", &Kestrel_Gear_Custom::gearSliderL)
        .field("gearSliderR", &Kestrel_Gear_Custom::gearSliderR);
}

#include "controls/GearSliderControl.h"

#include <cmath>

#include "controls/Kestrel_Gear_Custom.h"
#include "platform/engine/Log.h"
#include "platform/vehicle/Vehicle.h"

int GearSliderControl::positionOf(float value) {
    if (!(value > 0.0f)) return 0;  // 0, negatives and NaN: first gear
    return std::min(2, static_cast<int>(std::ceil(2.0f * value)));
}

void GearSliderControl::awake() {
    if (!slider) slider = object().get<pk::Scrollbar>();
    if (!slider) {
        pk::Log::error("GearSliderControl on \"" + object().path() + "\" has no slider");
        return;
    }
    listener = slider->onValueChanged.addListener([this](float v) { OnGearSlider(v); });
    releaseListener = slider->onRelease.addListener([this](float) { Settle(); });
}

void GearSliderControl::onDestroy() {
    if (slider && listener) slider->onValueChanged.remove(listener);
    if (slider && releaseListener) slider->onRelease.remove(releaseListener);
    listener = releaseListener = 0;
}

void GearSliderControl::OnGearSlider(float value) {
    pk::Ref<pk::Vehicle> car = pk::Vehicle::active();
    if (!car) return;
    const int p = positionOf(value);
    if (p == lastPosition) return;
    lastPosition = p;
    car->setSemiAutomatic(true);
    if (p == 0) {
        car->changeGear(0);
        car->setNeutral(false);
    } else if (p == 1) {
        car->setNeutral(true);
    } else {
        car->changeGear(-1);
        car->setNeutral(false);
    }

    mirror(value, p, false);
}

float GearSliderControl::detentOf(float value) {
    if (value <= 0.25f) return 0.0f;
    return value > 0.5f ? 1.0f : 0.5f;
}

void GearSliderControl::Settle() {
    if (!slider) return;
    const float mark = detentOf(slider->value());
    slider->setValue(mark);
    // A knob let go within the gear it already chose applies nothing; the other side's
    // knob still moves to the same mark.
    if (pk::Vehicle::active() && Kestrel_Gear_Custom::Instance) mirror(mark, positionOf(mark), false);
}

void GearSliderControl::showPosition(int position) {
    if (!Kestrel_Gear_Custom::Instance) return;  // a level without gear sliders
    mirror(position == 0 ? 0.0f : position == 1 ? 0.5f : 1.0f, position, true);
}

void GearSliderControl::mirror(float value, int position, bool onlyOthers) {
    if (!Kestrel_Gear_Custom::Instance) {
        pk::Log::error("GearSliderControl: no Kestrel_Gear_Custom to mirror the gear sliders");
        return;
    }
    // Both layouts show the gear chosen last. The other slider's control is told the
    // position too: it must not apply the gear a second time, and a later move of that
    // slider back to an earlier position must still count as a change.
    for (const auto& shown : {Kestrel_Gear_Custom::Instance->gearSliderL, Kestrel_Gear_Custom::Instance->gearSliderR}) {
        if (!shown) continue;
        if (!onlyOthers || positionOf(shown->value()) != position) shown->setValueWithoutNotify(value);
        for (GearSliderControl* other : shown->object().getAll<GearSliderControl>()) other->lastPosition = position;
    }
}

void GearSliderControl::reflect(pk::Reflector<GearSliderControl>& r) {
    r.field("slider", &GearSliderControl::slider)
        .field("lastPosition", &GearSliderControl::lastPosition)
        .method("OnGearSlider", &GearSliderControl::OnGearSlider)
        .method("Settle", &GearSliderControl::Settle);
}

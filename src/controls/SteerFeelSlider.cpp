/*
 * Ties a slider to one number of the stored steering feel: onEnable shows it and Changed writes it
 * back, both only after valid has accepted the two names. Changed loads the whole feel afresh
 * before altering its one number, so sliders sharing the stored string keep one another's changes.
 */
#include "controls/SteerFeelSlider.h"

#include <optional>

#include "controls/SteerFeel.h"
#include "platform/engine/Log.h"
#include "platform/ui/Slider.h"

namespace {
std::optional<SteerFeel::Scheme> schemeNamed(const std::string& name) {
    for (int i = 0; i < SteerFeel::kSchemes; ++i)
        if (name == SteerFeel::nameOf(static_cast<SteerFeel::Scheme>(i))) return static_cast<SteerFeel::Scheme>(i);
    return std::nullopt;
}
}  // namespace

bool SteerFeelSlider::valid() const {
    const bool ok = schemeNamed(scheme) && (part == "sensitivity" || part == "deadZone");
    // Changed can run many times during one drag, so the error is logged once per component.
    if (!ok && !told_) {
        told_ = true;
        pk::Log::error("SteerFeelSlider on \"" + object().path() + "\": no steering scheme \"" + scheme + "\" with a \"" + part +
                       "\"");
    }
    return ok;
}

void SteerFeelSlider::onEnable() {
    pk::Slider* slider = object().get<pk::Slider>();
    if (!slider || !valid()) return;
    const pk::SteerResponse r = SteerFeel::load().of(*schemeNamed(scheme));
    slider->setValueWithoutNotify(part == "sensitivity" ? r.sensitivity : r.deadZone);
}

void SteerFeelSlider::Changed(float value) {
    if (!valid()) return;
    SteerFeel feel = SteerFeel::load();
    const SteerFeel::Scheme s = *schemeNamed(scheme);
    pk::SteerResponse r = feel.of(s);
    (part == "sensitivity" ? r.sensitivity : r.deadZone) = value;
    // The clamp in set means a slider range wider than the allowed one stores the limit.
    feel.set(s, r);
    feel.store();
}

void SteerFeelSlider::reflect(pk::Reflector<SteerFeelSlider>& r) {
    r.field("scheme", &SteerFeelSlider::scheme).field("part", &SteerFeelSlider::part).method("Changed", &SteerFeelSlider::Changed);
}

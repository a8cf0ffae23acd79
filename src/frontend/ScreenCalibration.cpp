/*
 * Converts between the slider's position and a density in pixels per millimetre, always as a share
 * of base(). The density in force lives in ScreenDensity, where a calibration of 0 means none, and
 * the store keeps a copy for the next start.
 */
#include "frontend/ScreenCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/ui/ScreenDensity.h"

float ScreenCalibration::base() {
    const float estimate = pk::ScreenDensity::estimate();
    // An inch is 25.4 mm, so the fallback is about 3.78 pixels per millimetre. The result is
    // always above 0, which lets onEnable divide by it.
    return estimate > 0.0f ? estimate : 96.0f / 25.4f;
}

void ScreenCalibration::applyStored() {
    pk::StoredSettings& store = pk::settings();
    if (!store.hasKey(kKey)) {
        pk::ScreenDensity::setCalibration(0.0f);
        return;
    }
    const float stored = store.getFloat(kKey);
    pk::ScreenDensity::setCalibration(stored);
    // setCalibration is the judge of the value: reading back 0 means it was not taken.
    if (pk::ScreenDensity::calibration() == 0.0f)
        pk::Log::error(std::string("Stored setting \"") + kKey + "\" is no screen density (" + std::to_string(stored) +
                       "); the screen's own estimate is used");
}

void ScreenCalibration::onEnable() {
    if (slider) {
        const float share = pk::ScreenDensity::pxPerMm() > 0.0f ? pk::ScreenDensity::pxPerMm() / base() : 1.0f;
        // A density outside the slider's range parks the knob at the nearer end and itself stays
        // unchanged.
        slider->setValueWithoutNotify(std::clamp((share - kLeastShare) / (kMostShare - kLeastShare), 0.0f, 1.0f));
    }
    show();
}

void ScreenCalibration::Calibrate() {
    if (!slider) return;
    const float share = kLeastShare + (kMostShare - kLeastShare) * slider->normalizedValue();
    // With a base of 4, a slider at 0.75 gives a share of 1.25 and a density of 5.
    const float density = base() * share;
    pk::ScreenDensity::setCalibration(density);
    pk::settings().setFloat(kKey, density);
    show();
}

void ScreenCalibration::ResetCalibration() {
    pk::settings().deleteKey(kKey);
    pk::ScreenDensity::setCalibration(0.0f);
    onEnable();
}

void ScreenCalibration::show() {
    if (!readout) return;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f px/mm", double(pk::ScreenDensity::pxPerMm() > 0.0f ? pk::ScreenDensity::pxPerMm() : base()));
    readout->setText(text);
}

void ScreenCalibration::reflect(pk::Reflector<ScreenCalibration>& r) {
    r.field("slider", &ScreenCalibration::slider)
        .field("readout", &ScreenCalibration::readout)
        .method("Calibrate", &ScreenCalibration::Calibrate)
        .method("ResetCalibration", &ScreenCalibration::ResetCalibration);
}

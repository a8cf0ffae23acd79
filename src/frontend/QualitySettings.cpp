/*
 * Carries the graphics choice between the settings store, the renderer and the page's controls.
 * applyStored turns the store into one choice at start. After that a control changes one part of
 * the renderer's current choice, hands the whole back, calls off the first-launch measurement,
 * stores the changed part and redraws through show, which reads the renderer alone.
 */
#include "frontend/QualitySettings.h"

#include <cmath>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

using pk::QualityPreset;
using pk::RenderQuality;

void QualitySettings::applyStored(bool automation) {
    pk::StoredSettings& store = pk::settings();
    pk::QualityChoice choice;
    choice.dynamic = !automation;
    // Set only for a value that could be read. Either one is enough to keep the measurement from
    // being asked for, and an unreadable value counts as absent.
    bool storedPreset = false, storedScale = false;
    if (store.hasKey(kQualityKey)) {
        const std::string stored = store.getString(kQualityKey);
        if (const auto preset = RenderQuality::parse(stored)) {
            choice.preset = *preset;
            storedPreset = true;
        } else {
            pk::Log::error(std::string("Stored setting \"") + kQualityKey + "\" is no quality (\"" + stored +
                           "\"); left out");
        }
    }
    // Checked apart from the preset, so that one bad value does not cost the player the other.
    if (store.hasKey(kScaleKey)) {
        const float stored = store.getFloat(kScaleKey);
        if (std::isfinite(stored) && stored >= RenderQuality::kLeastScale && stored <= RenderQuality::kMostScale)
            choice.renderScale = stored, storedScale = true;
        else
            pk::Log::error(std::string("Stored setting \"") + kScaleKey + "\" is no render scale (" + std::to_string(stored) +
                           "); left out");
    }
    RenderQuality::set(choice);
    // Nothing the player chose (or nothing readable): the first launch's frames pick it,
    // kept in memory only.
    RenderQuality::setMeasurementWanted(!automation && !storedPreset && !storedScale);
}

void QualitySettings::onEnable() { show(); }

void QualitySettings::pick(QualityPreset preset) {
    // Starting from the current choice keeps the render scale and the dynamic setting as they are.
    pk::QualityChoice choice = RenderQuality::current();
    choice.preset = preset;
    RenderQuality::set(choice);
    RenderQuality::setMeasurementWanted(false);
    pk::settings().setString(kQualityKey, RenderQuality::name(preset));
    show();
}

void QualitySettings::PickLow(bool on) {
    // Going from low to high also reports low going off; acting on that report would pick the
    // preset just left.
    if (on) pick(QualityPreset::Low);
}
void QualitySettings::PickMedium(bool on) {
    if (on) pick(QualityPreset::Medium);
}
void QualitySettings::PickHigh(bool on) {
    if (on) pick(QualityPreset::High);
}

void QualitySettings::PickScale() {
    if (!slider) return;
    pk::QualityChoice choice = RenderQuality::current();
    // In whole percent: the slider's position is a pixel's share of its length.
    const float share = RenderQuality::kLeastScale + (RenderQuality::kMostScale - RenderQuality::kLeastScale) * slider->normalizedValue();
    // A slider at 0.333 gives a share of 0.6665, which is rounded to 0.67; show then moves the
    // knob to match.
    choice.renderScale = std::round(share * 100.0f) / 100.0f;
    RenderQuality::set(choice);
    RenderQuality::setMeasurementWanted(false);
    // Read back from the renderer, so that the store holds the scale in force.
    pk::settings().setFloat(kScaleKey, RenderQuality::current().renderScale);
    show();
}

void QualitySettings::show() {
    const pk::QualityChoice& c = RenderQuality::current();
    // Set without notice: a notified change would come back through the Pick methods and store a
    // choice the player never made.
    if (low) low->setIsOnWithoutNotify(c.preset == QualityPreset::Low);
    if (medium) medium->setIsOnWithoutNotify(c.preset == QualityPreset::Medium);
    if (high) high->setIsOnWithoutNotify(c.preset == QualityPreset::High);
    if (slider)
        slider->setValueWithoutNotify((c.renderScale - RenderQuality::kLeastScale) /
                                      (RenderQuality::kMostScale - RenderQuality::kLeastScale));
    // Rounded, since a product just under a whole percent would otherwise be cut to the one below.
    if (readout) readout->setText(std::to_string(static_cast<int>(std::lround(c.renderScale * 100.0f))) + "%");
}

void QualitySettings::reflect(pk::Reflector<QualitySettings>& r) {
    r.field("low", &QualitySettings::low)
        .field("medium", &QualitySettings::medium)
        .field("high", &QualitySettings::high)
        .field("slider", &QualitySettings::slider)
        .field("readout", &QualitySettings::readout)
        .method("PickLow", &QualitySettings::PickLow)
        .method("PickMedium", &QualitySettings::PickMedium)
        .method("PickHigh", &QualitySettings::PickHigh)
        .method("PickScale", &QualitySettings::PickScale);
}

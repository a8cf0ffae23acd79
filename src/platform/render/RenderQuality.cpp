/*
 * Holds the one quality choice shared by the process and turns a preset into world settings, a
 * sample count, a pixel budget and a scenery share. A choice enters through set, which stores it
 * with its scale clamped and pushes the preset's settings into WorldPass; current hands it back by
 * reference. The measurement flag is only kept here: whoever times the frames reads it and calls
 * pick, which returns a choice without storing it, so set has to follow before it takes effect.
 */
#include "platform/render/RenderQuality.h"

#include <algorithm>
#include <cmath>

namespace pk {

namespace {
QualityChoice gChoice;
bool gMeasure = false;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
}  // namespace

const QualityChoice& RenderQuality::current() { return gChoice; }

void RenderQuality::set(const QualityChoice& choice) {
    gChoice = choice;
    gChoice.renderScale = clampScale(choice.renderScale);
    WorldPass::setQuality(worldOf(gChoice.preset));
}

const char* RenderQuality::name(QualityPreset preset) {
    switch (preset) {
        case QualityPreset::Low:
            return "low";
        case QualityPreset::Medium:
            return "medium";
        case QualityPreset::High:
            return "high";
    }
    return "medium";
}

std::optional<QualityPreset> RenderQuality::parse(const std::string& name) {
    // Matches the exact lower-case words name gives, so the two stay each other's inverse; other
    // text, even "High", gives nullopt.
    for (QualityPreset p : {QualityPreset::Low, QualityPreset::Medium, QualityPreset::High})
        if (name == RenderQuality::name(p)) return p;
    return std::nullopt;
}

WorldQuality RenderQuality::worldOf(QualityPreset preset) {
    WorldQuality q;
    switch (preset) {
        case QualityPreset::Low:
            q.shadowCascades = 1;
            q.shadowSize = 512;
            q.shadowDistance = 30.0f;
            q.surfaceDetail = false;  // the cars' shade stays: a small map drawn once a frame
            break;
        case QualityPreset::Medium:
            break;  // the look's own defaults
        case QualityPreset::High:
            q.shadowCascades = 3;
            q.shadowSize = 1024;
            q.shadowDistance = 60.0f;
            q.filteredDetail = true;
            break;
    }
    return q;
}

int RenderQuality::samples(QualityPreset preset) { return preset == QualityPreset::Low ? 0 : 4; }

float RenderQuality::pixelBudget(QualityPreset preset) {
    switch (preset) {
        case QualityPreset::Low:
            return 960.0f * 540.0f;
        case QualityPreset::Medium:
            return 1280.0f * 720.0f;
        case QualityPreset::High:
            return 1920.0f * 1080.0f;
    }
    return 1280.0f * 720.0f;
}

float RenderQuality::sceneryDensity(QualityPreset preset) {
    switch (preset) {
        case QualityPreset::Low:
            return 0.5f;
        case QualityPreset::Medium:
            return 1.0f;
        case QualityPreset::High:
            return 1.5f;
    }
    return 1.0f;
}

float RenderQuality::clampScale(float scale) {
    // NaN would pass through std::clamp unchanged, so it is caught first; either infinity also
    // ends at full scale.
    if (!std::isfinite(scale)) return kMostScale;
    return std::clamp(scale, kLeastScale, kMostScale);
}

void RenderQuality::setMeasurementWanted(bool wanted) { gMeasure = wanted; }
bool RenderQuality::measurementWanted() { return gMeasure; }

QualityChoice RenderQuality::pick(double msPerMegapixel, Vec2 screen) {
    QualityChoice c;
    c.dynamic = true;
    // What the screen's world would cost each preset at full scale, against the frame's time.
    auto frameMs = [&](QualityPreset p) {
        // A screen smaller than the preset's budget costs only its own pixels.
        const double pixels = std::min<double>(double(screen.x) * screen.y, pixelBudget(p));
        return msPerMegapixel * pixels * 1e-6;
    };
    // The negated test turns NaN away along with zero and negative values.
    if (!(msPerMegapixel > 0.0)) return c;  // nothing measured: the middle
    // At 5 ms a megapixel on 1920x1080, High takes 10.4 ms, over its limit of 10, so Medium is
    // tried: 0.92 megapixels, 4.6 ms, accepted.
    if (frameMs(QualityPreset::High) < kFrameBudgetMs * 0.6) c.preset = QualityPreset::High;
    else if (frameMs(QualityPreset::Medium) < kFrameBudgetMs) c.preset = QualityPreset::Medium;
    else c.preset = QualityPreset::Low;
    // Cost follows the square of the scale, hence the root below: 50 ms a megapixel makes Low's
    // 518400 pixels 25.9 ms, over is 1.56, and the scale becomes 0.8.
    const double over = frameMs(c.preset) / kFrameBudgetMs;
    // A device slower than the low preset's budget starts at a smaller share, in 5% steps.
    if (over > 1.0) c.renderScale = clampScale(static_cast<float>(std::floor(20.0 / std::sqrt(over)) / 20.0));
    return c;
}

}  // namespace pk

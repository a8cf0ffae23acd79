#pragma once
#include <optional>
#include <string>

#include "platform/engine/Math.h"
#include "platform/render/WorldPass.h"

namespace pk {

// How dear a frame may be: a preset of the world's costly parts, the highest share of the
// screen's resolution the world is drawn at (the rest scaled up; the interface always at
// full resolution), and whether that share follows the frame time (DynamicScale).
enum class QualityPreset { Low, Medium, High };

struct QualityChoice {
    QualityPreset preset = QualityPreset::Medium;
    float renderScale = 1.0f;  // 0.5 to 1
    bool dynamic = false;
    friend bool operator==(const QualityChoice&, const QualityChoice&) = default;
};

// The choice the renderer draws with, and what each preset switches.
class RenderQuality {
public:
    static constexpr float kLeastScale = 0.5f;
    static constexpr float kMostScale = 1.0f;

    static const QualityChoice& current();
    // Takes `choice` (its scale clamped into range) and sets the world's parts from its preset.
    static void set(const QualityChoice& choice);

    static const char* name(QualityPreset preset);  // "low", "medium", "high"
    static std::optional<QualityPreset> parse(const std::string& name);
    static WorldQuality worldOf(QualityPreset preset);
    // Samples a pixel for smooth edges (the window's, so taken when it opens: the next launch).
    static int samples(QualityPreset preset);
    // The world's pixels a frame the dynamic scale holds to (about 1280x720 on medium).
    static float pixelBudget(QualityPreset preset);
    // The share of the world's dressing round a course (trees, lamp posts, buildings) placed,
    // against medium's: a scene built later takes it.
    static float sceneryDensity(QualityPreset preset);
    static float clampScale(float scale);

    // The first launch's measurement: while wanted, the renderer times its first frames with a
    // world and hands the milliseconds a megapixel of world costs to `pick`, whose choice it
    // then takes (in memory only).
    static void setMeasurementWanted(bool wanted);
    static bool measurementWanted();
    // The preset and scale for a device that draws a megapixel of world in `msPerMegapixel`,
    // on a screen of `screen` pixels, aiming at 60 frames a second (dynamic on).
    static QualityChoice pick(double msPerMegapixel, Vec2 screen);
};

}  // namespace pk

#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace pk {
class SceneObject;
class StoredSettings;
}  // namespace pk

// Where the player put each driving control, stored as one JSON string under "ControlLayout"
// once the player changes the layout, e.g. {"Brake":{"x":-40,"y":120,"scale":1.2,"alpha":0.6}}.
// Offsets are in reference units (the 1920x1080 the screens are laid out on) from the
// control's own place in data/screens/Controls.json, as seen on the right-hand canvas
// ("KestrelCanvasRHS", pedals on the right); the left-hand canvas gets them mirrored. An
// absent key, control or value reads as the screen file's layout exactly.
class ControlLayout {
public:
    enum class Control { Accelerator, Brake, Handbrake, SteeringWheel, TurnButtons, GearSlider };
    static constexpr int kControls = 6;
    static constexpr const char* kKey = "ControlLayout";
    static constexpr float kMinScale = 0.7f, kMaxScale = 1.5f, kMinAlpha = 0.4f, kMaxAlpha = 1.0f;
    // Every canvas is at least the reference's size in reference units (the scaler keeps the
    // extra room on the longer side), and the controls hang from its bottom corners, so a
    // layout that fits this frame fits every screen.
    static constexpr float kFrameW = 1920.0f, kFrameH = 1080.0f;

    struct Place {
        pk::Vec2 offset{0.0f, 0.0f};
        float scale = 1.0f;
        float alpha = 1.0f;
        friend bool operator==(const Place&, const Place&) = default;
    };
    // A box in the reference frame, origin bottom left, y up.
    struct Box {
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
        bool overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    };

    static const char* nameOf(Control control);

    // From the store: bad JSON or values out of range are logged and read as the defaults;
    // the stored string is left as it is.
    static ControlLayout load(const pk::StoredSettings& store);
    static ControlLayout load();  // from the game's store
    void store(pk::StoredSettings& store) const;
    void store() const;

    const Place& of(Control control) const { return places_[static_cast<std::size_t>(control)]; }
    // Scale and alpha clamped into their ranges; a value that is no number is left as it was.
    void set(Control control, const Place& place);
    void reset() { places_ = {}; }
    bool isDefault() const;

    // Moves, sizes and fades the controls of one canvas built from data/screens/Controls.json:
    // `mirrored` for the left-hand one ("KestrelCanvas").
    void applyTo(pk::SceneObject& canvas, bool mirrored) const;

    // The parts of one control on a canvas (the gear slider and the button above it move as one).
    static std::vector<pk::SceneObject*> partsOf(pk::SceneObject& canvas, Control control);
    // The boxes of a control's parts as `place` puts them, each about the first part's pivot.
    static std::vector<Box> boxesOf(const std::vector<pk::SceneObject*>& parts, const Place& place, bool mirrored);
    // The lowest edge of the header's widgets from the frame's top, in reference units.
    static float headerDepth(const pk::SceneObject& header);
    // Why this layout cannot stand on `canvas` (built with its default places) under a header
    // `headerDepth` deep: a control off the frame, over the header or over another control
    // (the wheel and the arrows, never shown together, may share a place). Empty when it fits.
    std::string misfit(pk::SceneObject& canvas, bool mirrored, float headerDepth) const;

    // The level's rig: the stored layout checked against the header and both canvases, then
    // applied to both (a layout that does not fit is logged and the default kept).
    static void applyStored(const pk::SceneObject* header, pk::SceneObject* right, pk::SceneObject* left);

    ControlLayout() = default;

private:
    std::array<Place, kControls> places_{};
};

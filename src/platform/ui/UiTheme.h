#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/ui/Color.h"

namespace pk {

// A drop shadow: how far below (and beside) the thing it lies, in reference units, how soft
// its edge is, and its colour.
struct UiShadow {
    Vec2 offset{0.0f, 8.0f};
    float softness = 10.0f;
    Color color{0.0f, 0.0f, 0.0f, 0.35f};
};

// One style of the UI: a button's face, its label and its face held down, a card, a slider's
// track (a surface with no label or press uses only its face). A button that cannot be
// pressed is drawn in the "disabled" role whatever role it names.
struct UiRole {
    Color face{0.24f, 0.47f, 0.85f, 1.0f};
    Color text = Color::white();
    Color outline{1.0f, 1.0f, 1.0f, 0.85f};
    Color pressed{0.192f, 0.376f, 0.68f, 1.0f};
    float outlineWidth = 4.0f;  // reference units; a zero width or a clear outline draws none
    float radius = 0.22f;       // a share of the shorter side
    float radiusMax = 0.0f;     // in reference units; 0 for no cap
    UiShadow shadow;
    // A card's own colour drawn solid in this role's theme (the hue kept): nothing shows through.
    bool opaque = false;

    // The corner radius in pixels for a box of this short side at `scale` pixels a unit.
    float radiusFor(float shortSide, float scale) const;
};

struct UiThemes;

// The UI's look in data: a set of named roles. A widget names the role it plays in its screen
// file ("primary" for going on, "danger" for stopping or leaving, "reward" for what pays,
// "neutral" for the rest); the painter's own surfaces ("card", "track"...) are roles too.
//
// The file holds {"themes": {"plain": {role: {field: value}}, "highContrast": {...}}}. A role's
// fields are "face", "text", "outline", "pressed" (colours), "outlineWidth", "radius",
// "radiusMax" (numbers), "opaque" (true or false) and "shadow" ({"offset": [x, y],
// "softness": n, "color": c}).
// The plain theme's roles start from the built-in look and the high-contrast theme's from the
// plain theme's, so each names only what it changes; a damaged field, role or file is logged
// and leaves what it would have changed as it was.
class UiTheme {
public:
    bool has(const std::string& name) const { return roles_.count(name) != 0; }
    // The role `name`; an unknown name (logged once by this theme) reads as "neutral".
    const UiRole& role(const std::string& name) const;
    UiRole& edit(const std::string& name) { return roles_[name]; }

    // The game's plain look, the one a missing or damaged file falls back to.
    static const UiTheme& builtIn();

    using Parse = UiThemes;
    static Parse parse(const std::string& text, const std::string& source);
    // Reads the file, logging every error; a file that cannot be read leaves the built-in look.
    static Parse load(const std::string& path);

    // The themes the painter draws with (the built-in look for both until installed).
    static void install(UiTheme plain, UiTheme highContrast);
    // The theme of the look the player asked for (Appearance), read afresh every frame.
    static const UiTheme& active();

private:
    std::map<std::string, UiRole> roles_;
    // The unknown names logged: each theme's own, so a theme read or installed afresh (the
    // next engine's) says so again, where one set for the process would stay silent.
    mutable std::set<std::string> unknownLogged_;
};

// The two themes a file holds, and what was wrong with it.
struct UiThemes {
    UiTheme plain, highContrast;
    std::vector<std::string> errors;  // each "source: where: what"
};

}  // namespace pk

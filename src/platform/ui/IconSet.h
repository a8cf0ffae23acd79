#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/ui/Color.h"

namespace pk {

// One piece of an icon, in the icon's square of kSize units (x right, y down).
struct IconShape {
    enum class Kind { Rect, Circle, Ring, Line, Arc, Polygon };
    Kind kind = Kind::Rect;
    // Rect: x, y, w, h. Circle: cx, cy, r. Ring: cx, cy, r (outer edge). Line: x0, y0, x1, y1.
    // Arc: cx, cy, r (the stroke's middle), from and to in degrees clockwise from straight up.
    // Polygon: its corners in order, x and y in turn.
    std::vector<float> at;
    float radius = 0.0f;  // a rect's corners
    float width = 0.0f;   // a ring's, line's or arc's stroke; a rect with one is a frame
    float angle = 0.0f;   // a rect turned about its centre, degrees clockwise
    float soft = 0.0f;    // an edge blurred this wide (a shadow)
    // Which colour of the widget's look it takes, when it has none of its own: the foreground
    // (a label's colour, by default), or the face, outline or shadow of the role it is drawn in.
    enum class Tone { Text, Face, Outline, Shadow };
    Tone tone = Tone::Text;
    std::optional<Color> color;  // its own colour, whatever the look
    float shade = 1.0f;          // its tone darkened (< 1) or lit (> 1)
    float alpha = 1.0f;          // its colour's opacity
    bool turns = false;          // turned about the icon's centre with the widget it shows (a wheel's marker)
    // A polygon cut into triangles: corner indices in threes, and for each triangle the bits of
    // its edges (i to i+1) that lie on the outline.
    std::vector<int> triangles;
    std::vector<unsigned> outlineEdges;
};

using Icon = std::vector<IconShape>;

// The game's icons, drawn from shapes in data rather than artwork, by name. One file is read
// by `load`; a damaged file, icon or shape is logged with where and what, and the icon is left
// out (the widget that names it then draws without it), never half drawn.
class IconSet {
public:
    static constexpr float kSize = 100.0f;

    static IconSet fromJsonText(const std::string& text, const std::string& source);
    static IconSet load(const std::string& path);

    // nullptr when there is no usable icon of that name.
    const Icon* find(const std::string& name) const;
    std::vector<std::string> names() const;
    bool empty() const { return icons_.empty(); }

private:
    std::map<std::string, Icon> icons_;
};

}  // namespace pk

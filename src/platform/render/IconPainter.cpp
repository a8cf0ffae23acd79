/*
 * Turns an icon's list of shapes into boxes, outlines and triangles on a UiPass. Shapes are placed
 * in icon units, and paintIcon maps them to pixels through one scale, one origin and an optional
 * turn about the centre. Each shape gets its colour from colourOf, and lines and arcs both end up
 * as round-ended strokes. Shapes are issued in list order.
 */
#include "platform/render/IconPainter.h"

#include <algorithm>
#include <cmath>

namespace pk {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kRadians = kPi / 180.0f;

// A shape's own colour is used as it stands, without shade; a tone's rgb is multiplied by shade
// and capped, so 0.9 at shade 1.25 gives 1, not 1.125.
Color colourOf(const IconShape& s, const IconTones& tones) {
    const Color tone = s.tone == IconShape::Tone::Face      ? tones.face
                       : s.tone == IconShape::Tone::Outline ? tones.outline
                       : s.tone == IconShape::Tone::Shadow  ? tones.shadow
                                                            : tones.text;
    Color c = s.color ? *s.color : Color{std::min(tone.r * s.shade, 1.0f), std::min(tone.g * s.shade, 1.0f),
                                         std::min(tone.b * s.shade, 1.0f), tone.a};
    // Applies to both cases: a shadow tone of alpha 0.35 on a shape of alpha 0.5 ends at 0.175.
    c.a *= s.alpha;
    return c;
}

// A stroke from a to b with round ends.
void stroke(UiPass& pass, Vec2 a, Vec2 b, float width, Color c, float soft) {
    const Vec2 d = b - a;
    const float length = glm::length(d);
    // Half a width is added at each end for the caps: from (0,0) to (10,0) at width 4 the box runs
    // from -2 to 12. Equal ends leave a round dot.
    pass.turnedBox((a + b) * 0.5f, Vec2(length * 0.5f + width * 0.5f, width * 0.5f), std::atan2(d.y, d.x), c, width * 0.5f,
                   soft);
}

}  // namespace

void paintIcon(UiPass& pass, const Icon& icon, const ScreenRect& r, const IconTones& tones, float turn) {
    const float side = std::min(r.w, r.h);
    if (side <= 1.0f) return;
    const float k = side / IconSet::kSize;
    const Vec2 origin(r.x + (r.w - side) * 0.5f, r.y + (r.h - side) * 0.5f);
    const float half = IconSet::kSize * 0.5f;
    // Limited to a quarter turn either way. With y downwards a positive angle goes clockwise, so
    // at turn 1 a point straight above the centre lands to its right.
    const float spin = std::clamp(turn, -1.0f, 1.0f) * kPi * 0.5f;
    for (const IconShape& s : icon) {
        const float a = s.turns ? spin : 0.0f;
        const float cs = std::cos(a), sn = std::sin(a);
        // Icon units to screen pixels, turned first when the shape turns.
        auto at = [&](float x, float y) {
            const float dx = x - half, dy = y - half;
            return origin + Vec2(half + dx * cs - dy * sn, half + dx * sn + dy * cs) * k;
        };
        const Color c = colourOf(s, tones);
        // The soft edge never falls below 0.75 pixels, however small the icon is drawn.
        const float soft = std::max(s.soft * k, 0.75f);
        const auto& v = s.at;
        switch (s.kind) {
            case IconShape::Kind::Rect:
                if (s.width > 0.0f) {
                    // A frame: drawn upright (no icon turns one).
                    const Vec2 corner = at(v[0], v[1]);
                    pass.outline(ScreenRect{corner.x, corner.y, v[2] * k, v[3] * k}, c, s.radius * k, s.width * k);
                    break;
                }
                // A Rect stores its corner and size, so its middle goes through `at` and its own
                // angle, in degrees, adds to the icon's turn.
                pass.turnedBox(at(v[0] + v[2] * 0.5f, v[1] + v[3] * 0.5f), Vec2(v[2], v[3]) * (0.5f * k),
                               s.angle * kRadians + a, c, s.radius * k, soft);
                break;
            case IconShape::Kind::Circle:
                pass.turnedBox(at(v[0], v[1]), Vec2(v[2] * k), 0.0f, c, v[2] * k, soft);
                break;
            case IconShape::Kind::Ring: {
                const Vec2 centre = at(v[0], v[1]);
                const float radius = v[2] * k;
                pass.outline(ScreenRect{centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f}, c, radius,
                             s.width * k);
                break;
            }
            case IconShape::Kind::Line:
                stroke(pass, at(v[0], v[1]), at(v[2], v[3]), s.width * k, c, soft);
                break;
            case IconShape::Kind::Arc: {
                // Short straight strokes with round ends read as one curve at icon sizes.
                const float from = v[3], to = v[4];
                // One piece for each 15 degrees begun: a 100 degree arc takes 7, and an empty one
                // still takes 1.
                const int pieces = std::clamp(static_cast<int>(std::ceil(std::abs(to - from) / 15.0f)), 1, 48);
                // Angles start at the top and grow clockwise, hence sine for x and minus cosine
                // for y.
                auto point = [&](float deg) { return at(v[0] + v[2] * std::sin(deg * kRadians), v[1] - v[2] * std::cos(deg * kRadians)); };
                for (int i = 0; i < pieces; ++i)
                    stroke(pass, point(from + (to - from) * i / pieces), point(from + (to - from) * (i + 1) / pieces), s.width * k, c,
                           soft);
                break;
            }
            case IconShape::Kind::Polygon:
                // Indices count points, so each is doubled to find its x in `v`. A leftover of one
                // or two indices is ignored, and outlineEdges needs one entry for each triangle.
                for (std::size_t t = 0; t + 2 < s.triangles.size(); t += 3) {
                    const Vec2 corners[3] = {at(v[2 * s.triangles[t]], v[2 * s.triangles[t] + 1]),
                                             at(v[2 * s.triangles[t + 1]], v[2 * s.triangles[t + 1] + 1]),
                                             at(v[2 * s.triangles[t + 2]], v[2 * s.triangles[t + 2] + 1])};
                    pass.triangle(corners, c, s.outlineEdges[t / 3], soft);
                }
                break;
        }
    }
}

}  // namespace pk

/*
 * Reads icons from JSON text into a map from name to shapes. Control runs from load to
 * fromJsonText, then to readShape for each shape, which checks the numbers and options and has
 * triangulate cut polygons into triangles. A fault in a shape is thrown as Damaged, gains the
 * shape's index on the way up, and is logged once for the icon, which is then left out while the
 * others still load.
 */
#include "platform/ui/IconSet.h"

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/engine/Log.h"

namespace pk {

namespace {

// Carries the message for one faulty shape or icon; thrown and caught only within this file.
struct Damaged {
    std::string what;
};

struct KindName {
    const char* key;
    IconShape::Kind kind;
    std::size_t count;  // numbers it takes; 0: pairs, three or more
};
constexpr std::array<KindName, 6> kKinds{{{"rect", IconShape::Kind::Rect, 4},
                                          {"circle", IconShape::Kind::Circle, 3},
                                          {"ring", IconShape::Kind::Ring, 3},
                                          {"line", IconShape::Kind::Line, 4},
                                          {"arc", IconShape::Kind::Arc, 5},
                                          {"polygon", IconShape::Kind::Polygon, 0}}};

// Reads a number and checks it as a double, before the narrowing to float. The limit is 10000
// either way; NaN would pass that comparison, so isfinite has to catch it.
float finite(const Json& j, const std::string& what) {
    if (!j.is_number()) throw Damaged{what + " is not a number"};
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::abs(v) > 1e4) throw Damaged{what + " is out of range"};
    return static_cast<float>(v);
}

// A missing key gives the fallback unchecked. `positive` refuses only values below zero, so zero
// still passes and readShape must test a stroke's width itself.
float optional(const Json& shape, const char* key, float fallback, bool positive) {
    const auto it = shape.find(key);
    if (it == shape.end()) return fallback;
    const float v = finite(*it, std::string("\"") + key + "\"");
    if (positive && v < 0.0f) throw Damaged{std::string("\"") + key + "\" is below zero"};
    return v;
}

// Twice the signed area of the triangle o, a, b. With o (0,0), a (10,0) and b (0,10) it is 100;
// swapping a and b gives -100, so the sign tells which way the corners turn.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Ear clipping: enough for the few corners an icon's outline has, and it takes the hollow
// outlines (a star) a fan would fill wrongly. False when the outline crosses itself.
bool triangulate(IconShape& s) {
    // readShape has already made sure of an even count and at least three corners.
    const int n = static_cast<int>(s.at.size() / 2);
    std::vector<Vec2> p(n);
    for (int i = 0; i < n; ++i) p[i] = Vec2(s.at[2 * i], s.at[2 * i + 1]);
    float area = 0.0f;
    // Sums to twice the outline's signed area: the square (0,0), (10,0), (10,10), (0,10) gives 0 +
    // 100 + 100 + 0 = 200.
    for (int i = 0; i < n; ++i) area += cross(Vec2(0.0f), p[i], p[(i + 1) % n]);
    if (std::abs(area) < 1e-3f) return false;
    // Multiplying by this makes a convex corner positive whichever way round the outline was
    // listed.
    const float turn = area > 0.0f ? 1.0f : -1.0f;
    std::vector<int> left(n);
    for (int i = 0; i < n; ++i) left[i] = i;
    // True when two corners are neighbours in the original outline, in either order; the modulo
    // joins the last corner to the first.
    auto onOutline = [n](int a, int b) { return (a + 1) % n == b || (b + 1) % n == a; };
    while (left.size() > 3) {
        const int m = static_cast<int>(left.size());
        bool clipped = false;
        for (int k = 0; k < m && !clipped; ++k) {
            const int a = left[(k + m - 1) % m], b = left[k], c = left[(k + 1) % m];
            // A hollow or straight corner cannot be an ear.
            if (cross(p[a], p[b], p[c]) * turn <= 0.0f) continue;
            bool empty = true;
            for (int q : left) {
                if (q == a || q == b || q == c) continue;
                // A remaining corner inside the candidate triangle, or on its edge, rules the ear
                // out, since the cut would run across the outline.
                if (cross(p[a], p[b], p[q]) * turn >= 0.0f && cross(p[b], p[c], p[q]) * turn >= 0.0f &&
                    cross(p[c], p[a], p[q]) * turn >= 0.0f) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            s.triangles.insert(s.triangles.end(), {a, b, c});
            // Bits 1, 2 and 4 stand for the edges a-b, b-c and c-a. In a four-cornered square the
            // first ear is 3, 0, 1: its edges 3-0 and 0-1 are outline and 1-3 is a cut, giving 3.
            s.outlineEdges.push_back((onOutline(a, b) ? 1u : 0u) | (onOutline(b, c) ? 2u : 0u) | (onOutline(c, a) ? 4u : 0u));
            left.erase(left.begin() + k);
            // Ends the scan, because `m` and the positions in `left` are out of date after the
            // erase. Each pass drops one corner, so the outer loop must finish.
            clipped = true;
        }
        // No ear was found, so another pass would find none either. Triangles already added stay
        // in `s`, and the caller throws the shape away.
        if (!clipped) return false;
    }
    s.triangles.insert(s.triangles.end(), {left[0], left[1], left[2]});
    s.outlineEdges.push_back((onOutline(left[0], left[1]) ? 1u : 0u) | (onOutline(left[1], left[2]) ? 2u : 0u) |
                             (onOutline(left[2], left[0]) ? 4u : 0u));
    return true;
}

IconShape readShape(const Json& j) {
    if (!j.is_object()) throw Damaged{"a shape is not an object"};
    IconShape s;
    const KindName* found = nullptr;
    for (const KindName& k : kKinds)
        if (j.contains(k.key)) {
            // The loop goes on after a match so that a second kind is noticed instead of ignored.
            if (found) throw Damaged{std::string("a shape is both a ") + found->key + " and a " + k.key};
            found = &k;
        }
    if (!found) throw Damaged{"a shape names no kind (rect, circle, ring, line, arc or polygon)"};
    s.kind = found->kind;
    const Json& at = j.at(found->key);
    const std::string name = std::string("the ") + found->key;
    if (!at.is_array()) throw Damaged{name + "'s numbers are not a list"};
    // This count check is what makes the fixed indices into `s.at` further down valid.
    if (found->count ? at.size() != found->count : at.size() < 6 || at.size() % 2 != 0)
        throw Damaged{name + " takes " + (found->count ? std::to_string(found->count) + " numbers" : "three or more x, y pairs") +
                      ", not " + std::to_string(at.size())};
    for (std::size_t i = 0; i < at.size(); ++i) s.at.push_back(finite(at[i], name + "'s number " + std::to_string(i)));
    s.radius = optional(j, "radius", 0.0f, true);
    s.width = optional(j, "width", 0.0f, true);
    s.angle = optional(j, "angle", 0.0f, false);
    s.soft = optional(j, "soft", 0.0f, true);
    s.shade = optional(j, "shade", 1.0f, true);
    s.alpha = optional(j, "alpha", 1.0f, true);
    if (s.alpha > 1.0f) throw Damaged{"\"alpha\" is above 1"};
    // These kinds are drawn as a stroke, so the default width of 0 is refused; a rect may leave it
    // out.
    const bool stroked = s.kind == IconShape::Kind::Ring || s.kind == IconShape::Kind::Line || s.kind == IconShape::Kind::Arc;
    if (stroked && s.width <= 0.0f) throw Damaged{name + " has no \"width\""};
    // Indices 2 and 3 are a rect's width and height; for the round kinds index 2 is the radius.
    if ((s.kind == IconShape::Kind::Rect && (s.at[2] <= 0.0f || s.at[3] <= 0.0f)) ||
        ((s.kind == IconShape::Kind::Circle || s.kind == IconShape::Kind::Ring || s.kind == IconShape::Kind::Arc) && s.at[2] <= 0.0f))
        throw Damaged{name + " has no size"};
    if (const auto it = j.find("turns"); it != j.end()) {
        if (!it->is_boolean()) throw Damaged{"\"turns\" is not true or false"};
        s.turns = it->get<bool>();
    }
    if (const auto it = j.find("tone"); it != j.end()) {
        static const std::map<std::string, IconShape::Tone> tones{{"text", IconShape::Tone::Text},
                                                                  {"face", IconShape::Tone::Face},
                                                                  {"outline", IconShape::Tone::Outline},
                                                                  {"shadow", IconShape::Tone::Shadow}};
        // A tone that is not a string is treated like an unknown name, so both get the same
        // message.
        const auto tone = it->is_string() ? tones.find(it->get<std::string>()) : tones.end();
        if (tone == tones.end()) throw Damaged{"\"tone\" is not \"text\", \"face\", \"outline\" or \"shadow\""};
        if (j.contains("color")) throw Damaged{"a shape has both a \"color\" and a \"tone\""};
        s.tone = tone->second;
    }
    if (const auto it = j.find("color"); it != j.end()) {
        try {
            s.color = colorFrom(*it);
        } catch (const std::exception& e) {
            // Rethrown as Damaged because fromJsonText catches nothing else around a shape;
            // otherwise one bad colour would end the whole load.
            throw Damaged{std::string("\"color\": ") + e.what()};
        }
    }
    if (s.kind == IconShape::Kind::Polygon && !triangulate(s)) throw Damaged{"the polygon's outline crosses itself or has no area"};
    return s;
}

}  // namespace

IconSet IconSet::fromJsonText(const std::string& text, const std::string& source) {
    IconSet set;
    // With exceptions turned off, text that does not parse comes back as a discarded value, which
    // the next check handles.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("icons") || !doc.at("icons").is_object()) {
        Log::error("Icons " + source + ": not a JSON object with \"icons\"; no icon is drawn");
        return set;
    }
    for (const auto& [name, shapes] : doc.at("icons").items()) {
        try {
            if (!shapes.is_array() || shapes.empty()) throw Damaged{"not a list of shapes"};
            Icon icon;
            for (std::size_t i = 0; i < shapes.size(); ++i) {
                try {
                    icon.push_back(readShape(shapes[i]));
                } catch (const Damaged& d) {
                    // Adds the shape's index, counted from 0, before the outer catch adds the
                    // icon's name.
                    throw Damaged{"shape " + std::to_string(i) + ": " + d.what};
                }
            }
            // Reached only when every shape was read, so a partly read icon never enters the set.
            set.icons_[name] = std::move(icon);
        } catch (const Damaged& d) {
            Log::error("Icons " + source + ": icon \"" + name + "\" left out: " + d.what);
        }
    }
    return set;
}

IconSet IconSet::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // Tests whether the file opened. An empty file gets past this and is reported by fromJsonText,
    // as empty text is not JSON.
    if (!in) {
        Log::error("Icons " + path + " cannot be read; no icon is drawn");
        return IconSet{};
    }
    return fromJsonText(text.str(), path);
}

const Icon* IconSet::find(const std::string& name) const {
    const auto it = icons_.find(name);
    // The pointer leads into this set's own map, so it must not be used after the set is gone.
    return it == icons_.end() ? nullptr : &it->second;
}

std::vector<std::string> IconSet::names() const {
    std::vector<std::string> out;
    // Names come out in the map's sorted order, not the order in the file.
    for (const auto& [name, icon] : icons_) out.push_back(name);
    return out;
}

}  // namespace pk

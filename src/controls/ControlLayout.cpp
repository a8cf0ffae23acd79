/*
 * Keeps the player's own placing of the on-screen driving controls: an offset, scale and opacity
 * for each, saved as JSON text under one settings key. Reading back is forgiving, since bad values
 * are logged and replaced one by one. Before a stored layout touches the scene, the boxes it would
 * give are computed without moving anything and tested against the screen edges, the header and
 * each other. Only if both the right-hand and the left-hand canvas pass are the scene's rectangles
 * changed. The left-hand canvas gets the same layout with its sideways offsets negated.
 */
#include "controls/ControlLayout.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Settings.h"
#include "platform/engine/StoredSettings.h"
#include "platform/ui/RectTransform.h"

namespace {
// Indexed by the Control enum's value, so the order must match it. The same strings are the JSON
// keys and, except for the gear slider, the scene object names, so changing one also orphans the
// places already stored under it.
constexpr const char* kNames[] = {"Accelerator", "Brake", "Handbrake", "SteeringWheel", "TurnButtons", "GearSlider"};
using Control = ControlLayout::Control;
using Box = ControlLayout::Box;

// The value under `name`, when it is a number in [lo, hi]; else the fallback, logged.
float readValue(const nlohmann::json& control, const char* controlName, const char* name, float lo, float hi,
                float fallback) {
    // A missing value is not an error and takes the fallback silently; only one that is present
    // but unusable is logged.
    if (!control.contains(name)) return fallback;
    const auto& v = control[name];
    // The type test must come first, because get<float>() throws on a string.
    if (v.is_number() && std::isfinite(v.get<float>()) && v.get<float>() >= lo && v.get<float>() <= hi)
        return v.get<float>();
    pk::Log::error(std::string("Stored control layout: ") + controlName + "." + name + " is " + v.dump() +
                   ", not from " + std::to_string(lo) + " to " + std::to_string(hi) + "; using the default");
    return fallback;
}

// `r`'s box inside `parent` with its position and size replaced, as the layout places it.
Box boxWith(const pk::RectTransform& r, const Box& parent, pk::Vec2 pos, pk::Vec2 size) {
    // The anchors are fractions of the parent and size is added to the span between them. With a
    // 1000 by 500 parent at the origin, both anchors and the pivot at (1, 0), pos (-20, 30) and
    // size (100, 80), the span is zero, the pivot lands at (980, 30) and the box runs from x 880
    // to 980 and y 30 to 110.
    const float left = parent.x + r.anchorMin.x * parent.w, right = parent.x + r.anchorMax.x * parent.w;
    const float bottom = parent.y + r.anchorMin.y * parent.h, top = parent.y + r.anchorMax.y * parent.h;
    const float w = right - left + size.x, h = top - bottom + size.y;
    const float px = left + (right - left) * r.pivot.x + pos.x, py = bottom + (top - bottom) * r.pivot.y + pos.y;
    return Box{px - r.pivot.x * w, py - r.pivot.y * h, w, h};
}

constexpr Box kFrame{0.0f, 0.0f, ControlLayout::kFrameW, ControlLayout::kFrameH};

// Sizes a control's children with it, so a pair of arrows grows as the pair's box does.
void scaleUnder(pk::SceneObject& o, float scale) {
    for (const auto& child : o.children()) {
        if (auto* r = child->get<pk::RectTransform>()) {
            r->sizeDelta *= scale;
            r->anchoredPosition *= scale;
        }
        // Objects without a rectangle are still descended through, so rectangles deeper down are
        // scaled too.
        scaleUnder(*child, scale);
    }
}

// The deepest reach below the frame's top of `o` and the boxes under it.
float depthOf(const pk::SceneObject& o, const Box& parent) {
    const auto* r = o.get<pk::RectTransform>();
    // Without a rectangle there is no box to measure children against, so the whole subtree counts
    // as 0.
    if (!r) return 0.0f;
    const Box box = boxWith(*r, parent, r->anchoredPosition, r->sizeDelta);
    // y grows upwards from the frame's bottom, so a box whose lower edge is 90 below the top gives
    // 90.
    float depth = kFrame.h - box.y;
    // A chip shown only sometimes (the best time) still keeps its place.
    for (const auto& child : o.children()) depth = std::max(depth, depthOf(*child, box));
    return depth;
}

bool finite(pk::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

const char* ControlLayout::nameOf(Control control) { return kNames[static_cast<int>(control)]; }

ControlLayout ControlLayout::load(const pk::StoredSettings& store) {
    ControlLayout layout;
    if (!store.hasKey(kKey)) return layout;
    // With exceptions turned off, malformed text yields a discarded value, which the is_object()
    // test below catches along with arrays and plain numbers.
    const nlohmann::json all = nlohmann::json::parse(store.getString(kKey), nullptr, false);
    if (!all.is_object()) {
        pk::Log::error("Stored control layout is not a JSON object; the controls stay where they were made");
        return layout;
    }
    for (int i = 0; i < kControls; ++i) {
        const char* name = kNames[i];
        if (!all.contains(name)) continue;
        if (!all[name].is_object()) {
            pk::Log::error(std::string("Stored control layout: ") + name + " is not an object; using its default");
            continue;
        }
        Place& p = layout.places_[static_cast<std::size_t>(i)];
        p.offset.x = readValue(all[name], name, "x", -kFrameW, kFrameW, 0.0f);
        p.offset.y = readValue(all[name], name, "y", -kFrameH, kFrameH, 0.0f);
        p.scale = readValue(all[name], name, "scale", kMinScale, kMaxScale, 1.0f);
        p.alpha = readValue(all[name], name, "alpha", kMinAlpha, kMaxAlpha, 1.0f);
    }
    return layout;
}

ControlLayout ControlLayout::load() { return load(pk::settings()); }

void ControlLayout::store(pk::StoredSettings& store) const {
    nlohmann::json all = nlohmann::json::object();
    for (int i = 0; i < kControls; ++i) {
        const Place& p = places_[static_cast<std::size_t>(i)];
        // Untouched controls are left out and load as defaults again, so an all-default layout is
        // stored as an empty object.
        if (p == Place{}) continue;
        all[kNames[i]] = {{"x", p.offset.x}, {"y", p.offset.y}, {"scale", p.scale}, {"alpha", p.alpha}};
    }
    store.setString(kKey, all.dump());
}

void ControlLayout::store() const { store(pk::settings()); }

void ControlLayout::set(Control control, const Place& place) {
    Place& p = places_[static_cast<std::size_t>(control)];
    // std::clamp would pass NaN through, so a non-finite offset, scale or alpha is ignored and the
    // earlier value stays. The offset is taken or refused as a pair.
    if (finite(place.offset))
        p.offset = pk::Vec2(std::clamp(place.offset.x, -kFrameW, kFrameW), std::clamp(place.offset.y, -kFrameH, kFrameH));
    if (std::isfinite(place.scale)) p.scale = std::clamp(place.scale, kMinScale, kMaxScale);
    if (std::isfinite(place.alpha)) p.alpha = std::clamp(place.alpha, kMinAlpha, kMaxAlpha);
}

bool ControlLayout::isDefault() const {
    return std::all_of(places_.begin(), places_.end(), [](const Place& p) { return p == Place{}; });
}

std::vector<pk::SceneObject*> ControlLayout::partsOf(pk::SceneObject& canvas, Control control) {
    std::vector<const char*> names;
    switch (control) {
        // The slider has a different name on each side's canvas. It comes first in the list
        // because the first part found is the fixed point the others are scaled about.
        case Control::GearSlider: names = {canvas.find("ScrollbarGR") ? "ScrollbarGR" : "ScrollbarGL", "GearButton"}; break;
        default: names = {nameOf(control)}; break;
    }
    std::vector<pk::SceneObject*> parts;
    for (const char* name : names)
        if (pk::SceneObject* o = canvas.find(name); o && o->get<pk::RectTransform>()) parts.push_back(o);
    return parts;
}

// Works out where applyTo would put the parts, without moving them, so the two formulas must stay
// the same. Every part needs a RectTransform, which partsOf ensures.
std::vector<Box> ControlLayout::boxesOf(const std::vector<pk::SceneObject*>& parts, const Place& place, bool mirrored) {
    std::vector<Box> boxes;
    if (parts.empty()) return boxes;
    const pk::Vec2 about = parts.front()->get<pk::RectTransform>()->anchoredPosition;
    const pk::Vec2 offset(mirrored ? -place.offset.x : place.offset.x, place.offset.y);
    for (pk::SceneObject* part : parts) {
        const auto& r = *part->get<pk::RectTransform>();
        // Distances from the first part grow with the scale. With parts at (100, 200) and (100,
        // 300), scale 1.5 and offset (10, 0), they go to (110, 200) and (110, 350).
        boxes.push_back(boxWith(r, kFrame, about + (r.anchoredPosition - about) * place.scale + offset,
                                r.sizeDelta * place.scale));
    }
    return boxes;
}

float ControlLayout::headerDepth(const pk::SceneObject& header) { return depthOf(header, kFrame); }

// Returns the first problem found, or an empty string when everything fits. Controls at their
// defaults are tested too, since a moved one may land on them.
std::string ControlLayout::misfit(pk::SceneObject& canvas, bool mirrored, float headerDepth) const {
    std::array<std::vector<Box>, kControls> boxes;
    for (int i = 0; i < kControls; ++i) {
        const auto c = static_cast<Control>(i);
        boxes[static_cast<std::size_t>(i)] = boxesOf(partsOf(canvas, c), of(c), mirrored);
        for (const Box& b : boxes[static_cast<std::size_t>(i)]) {
            constexpr float kSlack = 0.5f;  // rounding of a drag's last pixel
            if (b.x < -kSlack || b.y < -kSlack || b.x + b.w > kFrameW + kSlack) return std::string(kNames[i]) + " is off the screen";
            if (b.y + b.h > kFrameH - headerDepth + kSlack) return std::string(kNames[i]) + " is over the header";
        }
    }
    const auto wheel = static_cast<int>(Control::SteeringWheel), arrows = static_cast<int>(Control::TurnButtons);
    for (int i = 0; i < kControls; ++i)
        for (int j = i + 1; j < kControls; ++j) {
            // The wheel and the arrows are alternative ways to steer and may overlap. As i is
            // always below j, this relies on the wheel preceding the arrows in the enum.
            if (i == wheel && j == arrows) continue;
            for (const Box& a : boxes[static_cast<std::size_t>(i)])
                for (const Box& b : boxes[static_cast<std::size_t>(j)])
                    if (a.overlaps(b)) return std::string(kNames[i]) + " is over " + kNames[j];
        }
    return {};
}

// Works from the current rectangles, so it must run once per canvas: a second call would compound,
// turning a scale of 1.5 into 2.25 and adding the offset again.
void ControlLayout::applyTo(pk::SceneObject& canvas, bool mirrored) const {
    for (int i = 0; i < kControls; ++i) {
        const auto c = static_cast<Control>(i);
        const Place& place = of(c);
        if (place == Place{}) continue;
        const std::vector<pk::SceneObject*> parts = partsOf(canvas, c);
        if (parts.empty()) continue;
        // Copied before the loop, because the first pass moves the very part it is read from.
        const pk::Vec2 about = parts.front()->get<pk::RectTransform>()->anchoredPosition;
        const pk::Vec2 offset(mirrored ? -place.offset.x : place.offset.x, place.offset.y);
        for (pk::SceneObject* part : parts) {
            auto& r = *part->get<pk::RectTransform>();
            r.anchoredPosition = about + (r.anchoredPosition - about) * place.scale + offset;
            r.sizeDelta *= place.scale;
            r.opacity = place.alpha;
            scaleUnder(*part, place.scale);
        }
    }
}

void ControlLayout::applyStored(const pk::SceneObject* header, pk::SceneObject* right, pk::SceneObject* left) {
    ControlLayout layout = load();
    if (layout.isDefault()) return;
    const float depth = header ? headerDepth(*header) : 0.0f;
    // Both canvases are tested before either is changed, so a misfit on one side leaves both as
    // they were. Either pointer may be null, and that side is then skipped.
    for (auto [canvas, mirrored] : {std::pair{right, false}, std::pair{left, true}}) {
        if (!canvas) continue;
        if (const std::string why = layout.misfit(*canvas, mirrored, depth); !why.empty()) {
            pk::Log::error("Stored control layout does not fit (" + why + "); the controls stay where they were made");
            return;
        }
    }
    if (right) layout.applyTo(*right, false);
    if (left) layout.applyTo(*left, true);
}

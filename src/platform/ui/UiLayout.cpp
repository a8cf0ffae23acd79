#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScreenDensity.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace pk {

namespace {

// Looks through the whole subtree and does not check whether objects are active, so an active
// holder whose widgets are all switched off still counts.
bool holdsUi(const SceneObject& object) {
    if (UiLayout::isWidget(object) || object.get<RectTransform>()) return true;
    for (const auto& child : object.children())
        if (holdsUi(*child)) return true;
    return false;
}

// A widget whose children are its own parts (a button's label), not a screen of their own.
bool ownsParts(const SceneObject& object) {
    return object.get<Button>() || object.get<HoldButton>() || object.get<Toggle>() || object.get<Slider>() ||
           object.get<Scrollbar>() || object.get<Dropdown>();
}

struct Box {
    Vec2 anchoredPosition{0.0f}, sizeDelta{100.0f}, pivot{0.5f}, anchorMin{0.5f}, anchorMax{0.5f};
    Vec2 sizePx{0.0f};  // a side in pixels where it is above 0 (a size in millimetres)
};

Box boxOf(const RectTransform& r) {
    const float density = ScreenDensity::pxPerMm();
    return Box{r.anchoredPosition, r.sizeDelta, r.pivot, r.anchorMin, r.anchorMax, r.sizeMm * density};
}

// The box a layout asks for inside `parent` (y down on screen; layouts are written y up).
ScreenRect place(const Box& r, const ScreenRect& parent, float scale) {
    const float left = parent.x + r.anchorMin.x * parent.w;
    const float right = parent.x + r.anchorMax.x * parent.w;
    const float bottom = parent.y + parent.h - r.anchorMin.y * parent.h;
    const float top = parent.y + parent.h - r.anchorMax.y * parent.h;
    const float w = r.sizePx.x > 0.0f ? r.sizePx.x : (right - left) + r.sizeDelta.x * scale;
    const float h = r.sizePx.y > 0.0f ? r.sizePx.y : (bottom - top) + r.sizeDelta.y * scale;
    const float pivotX = left + (right - left) * r.pivot.x + r.anchoredPosition.x * scale;
    const float pivotY = bottom - (bottom - top) * r.pivot.y - r.anchoredPosition.y * scale;
    return ScreenRect{pivotX - r.pivot.x * w, pivotY - (1.0f - r.pivot.y) * h, std::max(w, 0.0f), std::max(h, 0.0f)};
}

// The least size of a box for a finger, in millimetres (0: none).
float fingerMm(const SceneObject& object, const RectTransform& r) {
    if (r.minMm != 0.0f) return std::max(r.minMm, 0.0f);
    const bool pressed = object.get<Button>() || object.get<Toggle>() || object.get<Dropdown>();
    return pressed ? RectTransform::kPressMm : 0.0f;
}

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    const ScreenRect common = a.intersect(b);
    return common.w > 0.5f && common.h > 0.5f;  // boxes that only touch are clear of each other
}

bool inside(const ScreenRect& r, const ScreenRect& bounds) {
    constexpr float kSlack = 0.5f;
    return r.x >= bounds.x - kSlack && r.y >= bounds.y - kSlack && r.x + r.w <= bounds.x + bounds.w + kSlack &&
           r.y + r.h <= bounds.y + bounds.h + kSlack;
}

// `from` grown to `w` x `h`, the point at fractions (fx, fy) of it (y down) staying put.
ScreenRect grownAbout(const ScreenRect& from, float fx, float fy, float w, float h) {
    const float ax = from.x + fx * from.w, ay = from.y + fy * from.h;
    return ScreenRect{ax - fx * w, ay - fy * h, w, h};
}

// A box too small for a finger grown to `least` pixels a side: about its pivot, so it keeps
// the place the layout anchors it to, else about another of its points where that keeps it on
// the screen and clear of every neighbour it was clear of; where none does, it grows as far as
// it can about its pivot.
ScreenRect growForFinger(const ScreenRect& from, Vec2 pivot, float least, const ScreenRect& bounds,
                         const std::vector<ScreenRect>& neighbours) {
    const float w = std::max(from.w, least), h = std::max(from.h, least);
    if (w == from.w && h == from.h) return from;
    // A box already reaching past the screen's edge may keep doing so, no further.
    const float x0 = std::min(bounds.x, from.x), y0 = std::min(bounds.y, from.y);
    const ScreenRect room{x0, y0, std::max(bounds.x + bounds.w, from.x + from.w) - x0, std::max(bounds.y + bounds.h, from.y + from.h) - y0};
    std::vector<ScreenRect> clearOf;
    for (const ScreenRect& n : neighbours)
        if (!overlaps(n, from)) clearOf.push_back(n);
    const auto fits = [&](const ScreenRect& r) {
        if (!inside(r, room)) return false;
        for (const ScreenRect& n : clearOf)
            if (overlaps(n, r)) return false;
        return true;
    };
    const Vec2 anchor{pivot.x, 1.0f - pivot.y};
    const Vec2 points[] = {anchor, {0.5f, 0.5f}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0.5f, 1}, {0.5f, 0}, {0, 0.5f}, {1, 0.5f}};
    for (const Vec2& p : points)
        if (const ScreenRect r = grownAbout(from, p.x, p.y, w, h); fits(r)) return r;
    for (float share = 0.9f; share > 0.0f; share -= 0.1f) {
        const ScreenRect r = grownAbout(from, anchor.x, anchor.y, from.w + share * (w - from.w), from.h + share * (h - from.h));
        if (fits(r)) return r;
    }
    return from;
}

}  // namespace

ScreenRect ScreenRect::intersect(const ScreenRect& o) const {
    // Boxes that do not overlap give a width or height of 0, which empty() reports.
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return ScreenRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool UiLayout::isWidget(const SceneObject& object) {
    return object.get<Text>() || object.get<Image>() || object.get<RawImage>() || ownsParts(object) ||
           object.get<ScrollRect>();
}

const UiNode* UiLayout::find(const SceneObject* object) const {
    auto it = index_.find(object);
    // The pointer leads into nodes_, so it holds only until the next compute.
    return it == index_.end() ? nullptr : &nodes_[it->second];
}

UiLayout::Read UiLayout::readOf(const SceneObject& object, const RectTransform* box) {
    Read r;
    r.box = box;
    if (box) {
        r.anchoredPosition = box->anchoredPosition, r.sizeDelta = box->sizeDelta, r.pivot = box->pivot;
        r.anchorMin = box->anchorMin, r.anchorMax = box->anchorMax, r.sizeMm = box->sizeMm;
        r.minMm = box->minMm, r.onTop = box->onTop, r.opacity = box->opacity;
    }
    r.scale = object.transform().localScale();
    return r;
}

bool UiLayout::stillGood(Vec2 screen, const SafeInsets& safe) const {
    if (!made_once_ || tree_ != treeSerial() || screen != screen_ || !(safe == safe_) ||
        density_ != ScreenDensity::pxPerMm())
        return false;
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (!(readOf(*nodes_[i].object, reads_[i].box) == reads_[i])) return false;
    return true;
}

void UiLayout::compute(const Engine& engine, Vec2 screen, const SafeInsets& safe) {
    if (stillGood(screen, safe)) return;
    ++made_;
    made_once_ = true;
    tree_ = treeSerial();
    safe_ = safe;
    density_ = ScreenDensity::pxPerMm();
    nodes_.clear();
    index_.clear();
    reads_.clear();
    screen_ = screen;
    const ScreenRect whole{0.0f, 0.0f, screen.x, screen.y};
    const ScreenRect area{safe.left, safe.top, std::max(1.0f, screen.x - safe.left - safe.right),
                          std::max(1.0f, screen.y - safe.top - safe.bottom)};
    scale_ = std::min(area.w / kReferenceWidth, area.h / kReferenceHeight);
    area_ = area;
    auto& e = const_cast<Engine&>(engine);
    deferred_.clear();
    pending_.clear();
    for (Scene* scene : {&e.activeScene(), &e.keptScene()})
        for (const auto& root : scene->roots())
            if (root->activeSelf() && holdsUi(*root)) visit(*root, -1, area, whole, area);
    // Over everything, and clipped by nothing but the screen (a pointer above a cell of a
    // scroll view shows outside the view): their parents are laid out by now. One marked
    // inside another goes with it.
    placingDeferred_ = true;
    for (std::size_t i = 0; i < deferred_.size(); ++i) {
        const Deferred d = deferred_[i];
        visit(*d.object, d.parent, d.parentRect, whole, d.flowRect);
    }
    placingDeferred_ = false;
    deferred_.clear();
}

ScreenRect UiLayout::boxFor(const SceneObject& object, const RectTransform& r, const ScreenRect& parentRect) const {
    ScreenRect rect = place(boxOf(r), parentRect, scale_);
    // A widget scaled down (the carousel's cards that are not chosen) shrinks about its centre.
    const Vec3& k = object.transform().localScale();
    if (k.x > 0.0f && k.y > 0.0f && (k.x != 1.0f || k.y != 1.0f)) {
        const Vec2 c = rect.centre();
        rect = ScreenRect{c.x - rect.w * k.x * 0.5f, c.y - rect.h * k.y * 0.5f, rect.w * k.x, rect.h * k.y};
    }
    return rect;
}

void UiLayout::widgetsUnder(const SceneObject& object, const ScreenRect& box, std::vector<ScreenRect>& out) const {
    if (isWidget(object)) {
        out.push_back(box);
        if (ownsParts(object)) return;
    }
    for (const auto& child : object.children())
        if (const RectTransform* r = child->get<RectTransform>(); r && child->activeSelf() && holdsUi(*child))
            widgetsUnder(*child, boxFor(*child, *r, box), out);
}

void UiLayout::growForFingers(const SceneObject& object, std::vector<std::optional<ScreenRect>>& boxes) const {
    const float density = ScreenDensity::pxPerMm();
    if (density <= 0.0f) return;
    const auto& children = object.children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!boxes[i]) continue;
        const RectTransform& r = *children[i]->get<RectTransform>();
        const float least = fingerMm(*children[i], r) * density;
        if (least <= 0.0f || (boxes[i]->w >= least && boxes[i]->h >= least)) continue;
        // Its siblings' widgets, those of the branches still to be laid out beside its
        // ancestors, and every widget already laid out (as drawn).
        std::vector<ScreenRect> neighbours = pending_;
        for (std::size_t j = 0; j < children.size(); ++j)
            if (j != i && boxes[j]) widgetsUnder(*children[j], *boxes[j], neighbours);
        for (const UiNode& node : nodes_)
            if (isWidget(*node.object)) neighbours.push_back(node.rect);
        boxes[i] = growForFinger(*boxes[i], r.pivot, least, area_, neighbours);
    }
}

void UiLayout::visit(SceneObject& object, int parent, const ScreenRect& parentRect, const ScreenRect& clip,
                     const ScreenRect& flowRect, const ScreenRect* placed) {
    if (!object.activeSelf() || !holdsUi(object)) return;
    const RectTransform* own = object.get<RectTransform>();
    if (own && own->onTop && parent >= 0 && !placingDeferred_) {
        deferred_.push_back(Deferred{&object, parent, parentRect, flowRect});
        return;
    }
    ScreenRect rect = parentRect;
    if (parent >= 0) {
        if (placed) {
            rect = *placed;
        } else if (own) {
            // Placed alone (over everything): grown for a finger with no neighbours to keep clear of.
            rect = boxFor(object, *own, parentRect);
            if (const float density = ScreenDensity::pxPerMm(); density > 0.0f)
                rect = growForFinger(rect, own->pivot, fingerMm(object, *own) * density, area_, {});
        } else {
            rect = flowRect;
        }
    }
    const int me = static_cast<int>(nodes_.size());
    const float opacity = std::clamp(own ? own->opacity : 1.0f, 0.0f, 1.0f) * (parent >= 0 ? nodes_[static_cast<std::size_t>(parent)].opacity : 1.0f);
    nodes_.push_back(UiNode{&object, rect, clip, parent, parent < 0, opacity});
    reads_.push_back(readOf(object, object.get<RectTransform>()));
    index_[&object] = nodes_.size() - 1;

    ScreenRect childClip = clip;
    if (object.get<ScrollRect>()) childClip = clip.intersect(rect);

    // The children without a layout of their own: a widget's parts fill it, other widgets
    // share a centred column or grid of the holder.
    std::vector<SceneObject*> flowing;
    const bool parts = ownsParts(object);
    for (const auto& child : object.children())
        if (child->activeSelf() && !child->get<RectTransform>() && isWidget(*child) &&
            holdsUi(*child) && !parts)
            flowing.push_back(child.get());
    const int n = static_cast<int>(flowing.size());
    const int cols = n <= 6 ? 1 : static_cast<int>(std::ceil(std::sqrt(n / 1.6)));
    const int rows = n == 0 ? 1 : (n + cols - 1) / cols;
    const float gap = 18.0f * scale_;
    const float cellW = std::min(rect.w * 0.8f / cols - gap, 620.0f * scale_);
    const float cellH = std::min(rect.h * 0.8f / rows - gap, 120.0f * scale_);
    const float gridW = cols * cellW + (cols - 1) * gap, gridH = rows * cellH + (rows - 1) * gap;
    const float gx = rect.x + (rect.w - gridW) * 0.5f, gy = rect.y + (rect.h - gridH) * 0.5f;

    // The children's own boxes first, so one grown for a finger keeps clear of its neighbours.
    const auto& children = object.children();
    std::vector<std::optional<ScreenRect>> boxes(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        const SceneObject& child = *children[i];
        const RectTransform* r = child.get<RectTransform>();
        if (r && child.activeSelf() && holdsUi(child) && !(r->onTop && !placingDeferred_))
            boxes[i] = boxFor(child, *r, rect);
    }
    growForFingers(object, boxes);
    // What a control inside each child grows clear of: the widgets of the children after it.
    std::vector<std::vector<ScreenRect>> under(children.size());
    if (ScreenDensity::pxPerMm() > 0.0f)
        for (std::size_t i = 0; i < children.size(); ++i)
            if (boxes[i]) widgetsUnder(*children[i], *boxes[i], under[i]);

    int flowIndex = 0;
    for (std::size_t c = 0; c < children.size(); ++c) {
        const std::size_t mark = pending_.size();
        for (std::size_t j = c + 1; j < children.size(); ++j) pending_.insert(pending_.end(), under[j].begin(), under[j].end());
        const auto& child = children[c];
        ScreenRect cell = rect;
        if (!parts && !child->get<RectTransform>() && isWidget(*child)) {
            auto at = std::find(flowing.begin(), flowing.end(), child.get());
            if (at != flowing.end()) {
                const int i = flowIndex++;
                cell = ScreenRect{gx + (i % cols) * (cellW + gap), gy + (i / cols) * (cellH + gap), cellW, cellH};
            }
        }
        visit(*child, me, rect, childClip, cell, boxes[c] ? &*boxes[c] : nullptr);
        pending_.resize(mark);
    }
}

}  // namespace pk

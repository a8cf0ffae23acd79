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
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace pk {

namespace {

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
};

Box boxOf(const RectTransform& r) { return Box{r.anchoredPosition, r.sizeDelta, r.pivot, r.anchorMin, r.anchorMax}; }

// The box a layout asks for inside `parent` (y down on screen; layouts are written y up).
ScreenRect place(const Box& r, const ScreenRect& parent, float scale) {
    const float left = parent.x + r.anchorMin.x * parent.w;
    const float right = parent.x + r.anchorMax.x * parent.w;
    const float bottom = parent.y + parent.h - r.anchorMin.y * parent.h;
    const float top = parent.y + parent.h - r.anchorMax.y * parent.h;
    const float w = (right - left) + r.sizeDelta.x * scale;
    const float h = (bottom - top) + r.sizeDelta.y * scale;
    const float pivotX = left + (right - left) * r.pivot.x + r.anchoredPosition.x * scale;
    const float pivotY = bottom - (bottom - top) * r.pivot.y - r.anchoredPosition.y * scale;
    return ScreenRect{pivotX - r.pivot.x * w, pivotY - (1.0f - r.pivot.y) * h, std::max(w, 0.0f), std::max(h, 0.0f)};
}

}  // namespace

ScreenRect ScreenRect::intersect(const ScreenRect& o) const {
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
    return it == index_.end() ? nullptr : &nodes_[it->second];
}

void UiLayout::compute(const Engine& engine, Vec2 screen, const SafeInsets& safe) {
    nodes_.clear();
    index_.clear();
    screen_ = screen;
    const ScreenRect whole{0.0f, 0.0f, screen.x, screen.y};
    const ScreenRect area{safe.left, safe.top, std::max(1.0f, screen.x - safe.left - safe.right),
                          std::max(1.0f, screen.y - safe.top - safe.bottom)};
    scale_ = std::min(area.w / kReferenceWidth, area.h / kReferenceHeight);
    auto& e = const_cast<Engine&>(engine);
    deferred_.clear();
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

void UiLayout::visit(SceneObject& object, int parent, const ScreenRect& parentRect, const ScreenRect& clip,
                     const ScreenRect& flowRect) {
    if (!object.activeSelf() || !holdsUi(object)) return;
    if (const RectTransform* r = object.get<RectTransform>(); r && r->onTop && parent >= 0 && !placingDeferred_) {
        deferred_.push_back(Deferred{&object, parent, parentRect, flowRect});
        return;
    }
    ScreenRect rect = parentRect;
    if (parent >= 0) {
        if (const RectTransform* r = object.get<RectTransform>()) {
            rect = place(boxOf(*r), parentRect, scale_);
            // A widget scaled down (the carousel's cards that are not chosen) shrinks about its centre.
            const Vec3& k = object.transform().localScale();
            if (k.x > 0.0f && k.y > 0.0f && (k.x != 1.0f || k.y != 1.0f)) {
                const Vec2 c = rect.centre();
                rect = ScreenRect{c.x - rect.w * k.x * 0.5f, c.y - rect.h * k.y * 0.5f, rect.w * k.x, rect.h * k.y};
            }
        } else {
            rect = flowRect;
        }
    }
    const int me = static_cast<int>(nodes_.size());
    nodes_.push_back(UiNode{&object, rect, clip, parent, parent < 0});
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

    int flowIndex = 0;
    for (const auto& child : object.children()) {
        ScreenRect cell = rect;
        if (!parts && !child->get<RectTransform>() && isWidget(*child)) {
            auto at = std::find(flowing.begin(), flowing.end(), child.get());
            if (at != flowing.end()) {
                const int i = flowIndex++;
                cell = ScreenRect{gx + (i % cols) * (cellW + gap), gy + (i / cols) * (cellH + gap), cellW, cellH};
            }
        }
        visit(*child, me, rect, childClip, cell);
    }
}

}  // namespace pk

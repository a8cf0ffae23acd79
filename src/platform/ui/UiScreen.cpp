/*
 * Turns finger positions into widget actions. A press finds its widget by walking the layout from
 * front to back and then up through the parents; what it found is kept per finger, so later moves
 * and the lift act on that widget even when the finger has left it. Positions are kept apart from
 * that record and handed to Input before any widget reacts. Code that reads boxes through drag()
 * relies on its caller having refreshed the layout first. Lifting and cancelling both release held
 * buttons, but only a lift can click or pick a row.
 */
#include "platform/ui/UiScreen.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace pk {

const UiLayout& UiScreen::layout() {
    // With no engine running, the last layout is returned as it was.
    if (Engine* engine = Engine::currentOrNull()) layout_.compute(*engine, screen_, safe_);
    return layout_;
}

// The first enabled control decides, in this order. A disabled one is passed over, but an enabled
// one that is not interactable ends the search with None, so a greyed Button also hides a Slider
// on the same object. ScrollRect comes last, so a control on the same object wins over swiping.
UiScreen::Kind UiScreen::kindOf(const SceneObject& o) {
    auto on = [](const Component* c) { return c && c->enabled(); };
    if (auto* b = o.get<Button>(); on(b)) return b->interactable ? Kind::Button : Kind::None;
    if (auto* h = o.get<HoldButton>(); on(h)) return h->interactable ? Kind::Hold : Kind::None;
    if (auto* t = o.get<Toggle>(); on(t)) return t->interactable ? Kind::Toggle : Kind::None;
    if (auto* s = o.get<Slider>(); on(s)) return s->interactable ? Kind::Slider : Kind::None;
    if (auto* s = o.get<Scrollbar>(); on(s)) return s->interactable ? Kind::Scrollbar : Kind::None;
    if (auto* d = o.get<Dropdown>(); on(d)) return d->interactable ? Kind::Dropdown : Kind::None;
    if (auto* s = o.get<ScrollRect>(); on(s)) return Kind::Scroll;
    return Kind::None;
}

SceneObject* UiScreen::hit(Vec2 at) {
    // The touch goes to the nearest widget that takes it, the one hit or an ancestor.
    for (SceneObject* p = topAt(at); p; p = p->parent())
        if (kindOf(*p) != Kind::None) return p;
    return nullptr;
}

SceneObject* UiScreen::topAt(Vec2 at) {
    const UiLayout& l = layout();
    const auto& nodes = l.nodes();
    // The nodes are in draw order, so going backwards meets the frontmost first. A point must be
    // in both the box and the clip, or rows scrolled out of a view could still be touched.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        const UiNode& node = *it;
        if (!node.rect.contains(at) || !node.clip.contains(at)) continue;
        const SceneObject& o = *node.object;
        const Image* image = o.get<Image>();
        // A Button or HoldButton stops the touch even when disabled or not interactable, so the
        // press does not fall through to what lies behind it. An image stops it only as a raycast
        // target that is not fully transparent.
        const bool catches = kindOf(o) != Kind::None || (image && image->raycastTarget && image->color().a > 0.0f) ||
                             o.get<Button>() || o.get<HoldButton>();
        if (catches) return node.object;
    }
    return nullptr;
}

SceneObject* UiScreen::pressed() const {
    // With several fingers down, the lowest finger id holding such a widget is reported.
    for (const auto& [id, f] : fingers_)
        if ((f.kind == Kind::Button || f.kind == Kind::Hold || f.kind == Kind::Toggle) && f.target) return f.target.get();
    return nullptr;
}

void UiScreen::publishPointer() {
    std::vector<Touch> touches;
    for (const auto& [id, at] : positions_) touches.push_back(Touch{id, at});
    if (touches.empty()) {
        // With no finger left, the pointer stays at its last position and only its pressed state
        // changes.
        Input::setPointer(false, Input::pointerPosition());
    } else {
        Input::setPointer(true, touches.front().position);
    }
    Input::setTouches(std::move(touches));
}

void UiScreen::down(int finger, Vec2 at) {
    positions_[finger] = at;
    publishPointer();

    // An open list takes the next touch: a row picks, anywhere else closes it.
    if (SceneObject* open = openDropdown()) {
        const UiNode* node = layout().find(open);
        auto* dropdown = open->get<Dropdown>();
        if (node && dropdown) {
            // Each row is as tall as the closed box, and the list hangs directly below it. A box
            // at y 100 of height 40 with 3 options gives a list from y 140 to 260.
            const float rowH = node->rect.h;
            const ScreenRect list{node->rect.x, node->rect.y + node->rect.h, node->rect.w,
                                  rowH * dropdown->options().size()};
            if (list.contains(at)) {
                fingers_[finger] = Finger{Kind::DropdownList, openDropdown_, at, at, Vec2(0.0f), Ref<SceneObject>()};
                return;
            }
        }
        closeDropdown();
        // An empty record makes the rest of this touch do nothing, so the tap that closes the list
        // does not also press what is under it.
        fingers_[finger] = Finger{};
        return;
    }

    SceneObject* target = hit(at);
    Finger f{target ? kindOf(*target) : Kind::None, Ref<SceneObject>(target), at, at, Vec2(0.0f), Ref<SceneObject>()};
    // A hold button also holds under a button on the same object (a pedal that a tutorial
    // listens to for a click), as a pointer reaches every handler of the object it is on.
    if ((f.kind == Kind::Hold || f.kind == Kind::Button) && holdOf(target)) {
        // The hold is remembered apart from the kind, so a finger recorded as Button still
        // releases it in letGo().
        holdOf(target)->press();
        f.holding = f.target;
    }
    if (f.kind == Kind::Scroll) f.startPosition = target->get<ScrollRect>()->normalizedPosition();
    fingers_[finger] = f;
    // The value jumps to the touched point at once, without waiting for a move. The stored record
    // is passed so that its last position is kept up to date.
    if (f.kind == Kind::Slider || f.kind == Kind::Scrollbar) drag(fingers_[finger], at);
}

void UiScreen::drag(Finger& f, Vec2 at) {
    SceneObject* target = f.target.get();
    const UiNode* node = target ? layout_.find(target) : nullptr;
    // The object may have been destroyed or hidden since the press, and an empty box would mean
    // dividing by zero below.
    if (!node || node->rect.empty()) return;
    const ScreenRect& r = node->rect;
    if (f.kind == Kind::Slider) {
        auto* s = target->get<Slider>();
        // A box at x 100 of width 200 touched at x 150 gives 0.25, which on a range of 0 to 10
        // sets 2.5.
        const float t = std::clamp((at.x - r.x) / r.w, 0.0f, 1.0f);
        s->setValue(s->minValue() + t * (s->maxValue() - s->minValue()));
    } else if (f.kind == Kind::Scrollbar) {
        auto* s = target->get<Scrollbar>();
        // The longer side gives the direction. On an upright bar the share is turned round because
        // screen y grows downwards: the top edge reads 1, the bottom 0.
        const bool across = r.w >= r.h;
        const float t = across ? (at.x - r.x) / r.w : 1.0f - (at.y - r.y) / r.h;
        s->setValue(std::clamp(t, 0.0f, 1.0f));
    } else if (f.kind == Kind::Scroll) {
        auto* s = target->get<ScrollRect>();
        const Vec2 moved = at - f.start;
        Vec2 p = f.startPosition;
        // The content follows the finger: a swipe the length of the content's travel goes
        // from one end to the other (the view's own size where the travel is not known).
        const float pixels = layout_.scale();
        // Travel is in reference units and finger movement in pixels, hence the scale. Movement
        // counts from the start of the press, not from the last step: starting at 0.5 with 400
        // pixels of travel, 100 pixels to the left gives 0.75.
        const float across = s->travel(0).value_or(r.w / pixels) * pixels;
        const float down = s->travel(1).value_or(r.h / pixels) * pixels;
        // Dragging content left shows what is to its right.
        if (s->horizontal && across > 0.0f) p.x = std::clamp(f.startPosition.x - moved.x / across, 0.0f, 1.0f);
        if (s->vertical && down > 0.0f) p.y = std::clamp(f.startPosition.y + moved.y / down, 0.0f, 1.0f);
        // This is the last step in pixels, not divided by time, with the same signs as the
        // position changes above.
        s->velocity = Vec2(s->horizontal ? -(at.x - f.last.x) : 0.0f, s->vertical ? (at.y - f.last.y) : 0.0f);
        s->setNormalizedPosition(p);
    } else if (f.kind == Kind::Hold && layout_.scale() > 0.0f) {
        auto* h = target->get<HoldButton>();
        if (h && h->held() && at != f.last)
            h->onDrag.invokeAt("HoldButton on \"" + target->path() + "\"",
                               Vec2(at.x - f.last.x, f.last.y - at.y) / layout_.scale());
    }
    f.last = at;
}

void UiScreen::move(int finger, Vec2 at) {
    // A finger that never went down, or was dropped by cancelAll(), is ignored.
    if (!positions_.count(finger)) return;
    positions_[finger] = at;
    publishPointer();
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    layout();
    Finger& f = it->second;
    // A press that turns into a swipe inside a scroll view is the view's: the button under the
    // finger does not click, the content follows instead.
    if ((f.kind == Kind::Button || f.kind == Kind::Toggle) && f.target) {
        // The distance is the sum of both axes, compared in pixels: at scale 0.5 the slop of 24
        // units is 12 pixels.
        const Vec2 moved = at - f.start;
        if (std::abs(moved.x) + std::abs(moved.y) > kSwipeSlop * layout_.scale())
            for (SceneObject* p = f.target->parent(); p; p = p->parent())
                if (auto* view = p->get<ScrollRect>(); view && view->enabled()) {
                    // A hold pressed along with the button ends here. The start point stays where
                    // the press began, so the content catches up with the whole movement so far.
                    letGo(f);
                    f.kind = Kind::Scroll;
                    f.target = Ref<SceneObject>(p);
                    f.startPosition = view->normalizedPosition();
                    break;
                }
    }
    drag(f, at);
    // drag() returns early when the target has no box, so the last position is stored here as
    // well.
    it->second.last = at;
}

void UiScreen::up(int finger, Vec2 at) {
    if (!positions_.erase(finger)) return;
    publishPointer();
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    // The record is copied and removed before any widget event runs, so a handler that cancels or
    // presses fingers cannot invalidate it.
    Finger f = it->second;
    fingers_.erase(it);
    letGo(f);
    SceneObject* target = f.target.get();
    if (!target) return;
    switch (f.kind) {
        case Kind::Slider:
            springBack(*target);
            break;
        case Kind::Scrollbar:
            target->get<Scrollbar>()->letGo();
            break;
        case Kind::Button:
        case Kind::Toggle:
        case Kind::Dropdown:
            // A click counts only when let go over the same widget.
            if (hit(at) != target) break;
            if (f.kind == Kind::Button) target->get<Button>()->click();
            if (f.kind == Kind::Toggle) target->get<Toggle>()->setIsOn(!target->get<Toggle>()->isOn());
            if (f.kind == Kind::Dropdown) {
                openDropdown_ = f.target;
                target->get<Dropdown>()->show();
            }
            break;
        case Kind::DropdownList: {
            const UiNode* node = layout().find(target);
            auto* dropdown = target->get<Dropdown>();
            if (node && dropdown && node->rect.h > 0.0f) {
                // With the box at y 100 and height 40, a lift at y 190 gives 50 / 40, which
                // truncates to row 1. A lift below the last row picks nothing, yet the list still
                // closes.
                const int row = static_cast<int>((at.y - node->rect.y - node->rect.h) / node->rect.h);
                if (row >= 0 && row < static_cast<int>(dropdown->options().size())) dropdown->setValue(row);
            }
            closeDropdown();
            break;
        }
        // Holds were already released by letGo() above, and a swipe keeps the position it reached.
        default:
            break;
    }
}

SceneObject* UiScreen::openDropdown() const {
    // The game may have closed the list itself (the back key): it is open while it says so.
    SceneObject* open = openDropdown_.get();
    const Dropdown* dropdown = open ? open->get<Dropdown>() : nullptr;
    return dropdown && dropdown->expanded() ? open : nullptr;
}

void UiScreen::closeDropdown() {
    if (SceneObject* open = openDropdown_.get())
        if (auto* dropdown = open->get<Dropdown>()) dropdown->hide();
    openDropdown_ = Ref<SceneObject>();
}

HoldButton* UiScreen::holdOf(SceneObject* object) {
    HoldButton* hold = object ? object->get<HoldButton>() : nullptr;
    return hold && hold->enabled() && hold->interactable ? hold : nullptr;
}

void UiScreen::letGo(Finger& f) {
    // Released even if it has since been disabled, so nothing stays held.
    if (SceneObject* o = f.holding.get())
        if (auto* hold = o->get<HoldButton>()) hold->release();
    // Clearing it makes a second call harmless, as when a press became a swipe and is then lifted.
    f.holding = Ref<SceneObject>();
}

void UiScreen::springBack(SceneObject& target) {
    auto* s = target.get<Slider>();
    // The rest position is the middle of the range: 0 for -1 to 1, 5 for 0 to 10.
    if (s && s->springsBack) s->setValue((s->minValue() + s->maxValue()) * 0.5f);
}

// Sliders and scrollbars still get their end-of-drag handling, so none stays off its rest
// position. An open drop-down is left open.
void UiScreen::cancelAll() {
    for (auto& [id, f] : fingers_) {
        letGo(f);
        if (f.kind == Kind::Slider && f.target) springBack(*f.target);
        if (f.kind == Kind::Scrollbar && f.target)
            if (auto* s = f.target->get<Scrollbar>()) s->letGo();
    }
    fingers_.clear();
    positions_.clear();
    publishPointer();
}

}  // namespace pk

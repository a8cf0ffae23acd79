/*
 * Each frame works out which card holds the scroll position, glides the scrollbar to that card's
 * snap point and restyles the row around it. While the pointer is held, scroll_pos follows the
 * bar; after release it keeps its last value and the bar moves instead. WhichBtnClicked moves
 * scroll_pos to the pressed card and starts a glide, which update then runs for about a second
 * beside its own snapping.
 */
#include "garage/SlideView.h"

#include <algorithm>
#include <string>

#include "frontend/UIController.h"
#include "garage/MainMenuSlider.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/ui/Scrollbar.h"

namespace {
pk::Scrollbar* scrollbarOf(const pk::Ref<pk::SceneObject>& holder) { return holder ? holder->get<pk::Scrollbar>() : nullptr; }

// Used as the share of the remaining way to cover this frame. The cap at 1 lets a long frame land
// on the target but not overshoot it.
float frameStep() { return static_cast<float>(std::clamp(pk::Time::deltaTime(), 0.0, 1.0)); }

void moveToward(pk::Scrollbar& bar, float target, float t) { bar.setValue(bar.value() + (target - bar.value()) * t); }

// Closes a tenth of the gap per call, so 0.7 heading for 1.0 becomes 0.73, then 0.757. The pace
// follows the frame rate, not the clock.
void scaleToward(pk::SceneObject& card, float size) {
    pk::Vec3 s = card.transform().localScale();
    s.x += (size - s.x) * 0.1f;
    s.y += (size - s.y) * 0.1f;
    s.z = 0.0f;
    card.transform().setLocalScale(s);
}

void setPressable(pk::SceneObject& card, bool pressable) {
    if (auto* b = card.get<pk::Button>()) b->setInteractable(pressable);
}

void setCover(pk::SceneObject& card, bool shown) {
    if (card.childCount() > 3) card.child(3).setActive(shown);
}
}  // namespace

const char* SlideView::pageTrigger(int i) {
    switch (i) {
        case 0: return "ParkingLot";
        case 1: return "ShipYard";
        case 2: return "Citymenu";
        default: return nullptr;
    }
}

// Both bounds are open, so the ranges never overlap and a position exactly halfway belongs to no
// card. With three cards distance is 0.5 and card 1 holds 0.25 to 0.75; at 0.25 itself nothing
// snaps and btnNumber keeps its value.
bool SlideView::holds(std::size_t i, float distance) const {
    return scroll_pos < pos[i] + distance / 2.0f && scroll_pos > pos[i] - distance / 2.0f;
}

void SlideView::update() {
    const std::size_t n = object().childCount();
    if (n < 2) return;  // one card has nowhere to snap
    const float distance = 1.0f / static_cast<float>(n - 1);
    pos.assign(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) pos[i] = static_cast<float>(i) * distance;

    pk::Scrollbar* bar = scrollbarOf(scrollbar);
    if (!bar) return;

    if (runIt) GecisiDuzenle(distance, pos, takeTheBtn.get());

    if (pk::Input::pointerHeld()) {
        scroll_pos = bar->value();
    } else {
        const float t = frameStep();
        for (std::size_t i = 0; i < n; ++i)
            if (holds(i, distance)) moveToward(*bar, pos[i], t);
    }

    for (std::size_t i = 0; i < n; ++i) {
        if (!holds(i, distance)) continue;
        pk::SceneObject& card = object().child(i);
        scaleToward(card, 1.0f);
        setPressable(card, true);
        setCover(card, false);
        btnNumber = static_cast<int>(i);

        pk::Animator* canvas = UIController::Instance ? UIController::Instance->canvasAnim.get() : nullptr;
        const char* trigger = pageTrigger(static_cast<int>(i));
        const std::string flag = std::to_string(i);
        // The animator flag is named after the card's index and set with the trigger, so later
        // frames do not fire it again before the page becomes active.
        if (canvas && trigger && !canvas->getBool(flag) && MainMenuSlider::Instance &&
            i < MainMenuSlider::Instance->menus.size()) {
            const auto& page = MainMenuSlider::Instance->menus[i];
            if (page && !page->activeSelf()) {
                canvas->setBool(flag, true);
                canvas->setTrigger(trigger);
            }
        }

        for (std::size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            pk::SceneObject& other = object().child(j);
            scaleToward(other, 0.7f);
            setPressable(other, false);
            setCover(other, true);
        }
    }
}

// Must run before update's card loop, which overwrites btnNumber. With the pointer up the bar
// moves twice a frame during a glide, here and in update.
void SlideView::GecisiDuzenle(float distance, const std::vector<float>& positions, pk::Button*) {
    pk::Scrollbar* bar = scrollbarOf(scrollbar);
    if (bar && btnNumber >= 0 && btnNumber < static_cast<int>(positions.size())) {
        const float t = frameStep();
        for (std::size_t i = 0; i < positions.size(); ++i)
            if (holds(i, distance)) moveToward(*bar, positions[btnNumber], t);
    }
    time += static_cast<float>(pk::Time::deltaTime());
    if (time > 1.0f) {
        runIt = false;
        time = 0.0f;
    }
}

void SlideView::WhichBtnClicked(pk::Button& btn) {
    pk::SceneObject* row = btn.object().parent();
    if (!row) {
        pk::Log::error("SlideView: card button \"" + btn.object().name + "\" has no row to sit in");
        return;
    }
    int k = -1;
    // Cards are matched by name, so if two share one, the later card wins.
    for (std::size_t i = 0; i < row->childCount(); ++i)
        if (row->child(i).name == btn.object().name) k = static_cast<int>(i);
    const std::size_t n = row->childCount();
    // Fewer than two cards would make the division below divide by zero. Card 2 of five gives 2 /
    // 4 = 0.5.
    if (k < 0 || n < 2) return;
    // Pressed before the first frame: the snap positions are not built yet.
    const float position = static_cast<float>(k) / static_cast<float>(n - 1);
    time = 0.0f;
    takeTheBtn = btn;
    btnNumber = k;
    scroll_pos = k < static_cast<int>(pos.size()) ? pos[k] : position;
    runIt = true;
}

void SlideView::reflect(pk::Reflector<SlideView>& r) {
    r.method("selectedCard", &SlideView::selectedCard).method("gliding", &SlideView::gliding).field("scrollbar", &SlideView::scrollbar);
}

/*
 * Edits a working layout by trial: a move or resize is tested against the preview's boxes and cut
 * down to the share that fits. onEnable picks the side, records the boxes as made, loads the
 * stored layout and shows it; the grips and sliders then change layout_ and redraw, and Done
 * writes it back. Each test and redraw first restores the recorded boxes, so remember() has to run
 * before the first show() or fits().
 */
#include "frontend/ControlLayoutEditor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/DataManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Names.h"
#include "platform/engine/Settings.h"
#include "platform/localization/LocalizedText.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/RectTransform.h"

namespace {
// The largest share of `by` in [0, 1] that `fits` takes, to a tenth of a percent: a control
// pushed against a neighbour or the edge stops at it rather than short of it.
template <class F>
float furthest(F fits) {
    // The full step is tried first: a clear move costs one test and returns exactly 1, which
    // drag() uses to tell a clear piece from a blocked one.
    if (fits(1.0f)) return 1.0f;
    float lo = 0.0f, hi = 1.0f;
    // Ten halvings narrow the gap to 1/1024. With the limit at 0.3, lo becomes 0.25 at the second
    // test and 0.28125 at the fifth.
    for (int i = 0; i < 10; ++i) {
        const float mid = (lo + hi) * 0.5f;
        (fits(mid) ? lo : hi) = mid;
    }
    // lo is the last share that passed, never one that failed. It is 0 when none passed; 0 itself
    // is not tested and stands for staying put.
    return lo;
}
}  // namespace

// Null without a preview or when the side's canvas is not found. fits() then answers false, so
// drags and resizes stay at share 0.
pk::SceneObject* ControlLayoutEditor::canvas() const {
    return preview ? preview->find(mirrored_ ? "KestrelCanvas" : "KestrelCanvasRHS") : nullptr;
}

// The preview's boxes as the screen file made them, once, before any layout moved them.
void ControlLayoutEditor::remember() {
    // Both sides are recorded in one go, so a later change of side still finds its boxes. A second
    // recording would take moved boxes for the made ones and add the grip listeners twice.
    if (!defaults_.empty() || !preview) return;
    for (const char* side : {"KestrelCanvas", "KestrelCanvasRHS"}) {
        pk::SceneObject* c = preview->find(side);
        if (!c) continue;
        for (int i = 0; i < ControlLayout::kControls; ++i)
            for (pk::SceneObject* part : ControlLayout::partsOf(*c, static_cast<Control>(i))) {
                std::vector<pk::SceneObject*> todo{part};
                // Walks the part and all its descendants with a stack. The order does not matter,
                // since show() restores each box on its own.
                while (!todo.empty()) {
                    pk::SceneObject* o = todo.back();
                    todo.pop_back();
                    if (auto* r = o->get<pk::RectTransform>()) defaults_.push_back({o, r->anchoredPosition, r->sizeDelta, r->opacity});
                    for (const auto& child : o->children()) todo.push_back(child.get());
                }
                // The listeners test this reference at each call, so a grip that outlives the
                // editor does nothing.
                const pk::Ref<ControlLayoutEditor> self(this);
                const Control control = static_cast<Control>(i);
                if (pk::SceneObject* grip = part->find("Grip"))
                    if (auto* hold = grip->get<pk::HoldButton>()) {
                        hold->onPress.addListener([self, control] {
                            if (self) self->Select(static_cast<int>(control));
                        });
                        hold->onDrag.addListener([self, control](pk::Vec2 by) {
                            if (self) self->drag(control, by);
                        });
                    }
            }
    }
}

// Every box back as made, then the layout over it.
void ControlLayoutEditor::show() {
    // Boxes of both sides are restored, but the layout goes only over the side in use, so the
    // hidden canvas keeps its made shape.
    for (const Default& d : defaults_)
        if (d.object)
            if (auto* r = d.object->get<pk::RectTransform>()) r->anchoredPosition = d.position, r->sizeDelta = d.size, r->opacity = d.opacity;
    if (pk::SceneObject* c = canvas()) layout_.applyTo(*c, mirrored_);
}

// Tests a trial layout without keeping it: the closing show() draws layout_, not the trial. Each
// call restores and redraws the boxes, and a blocked step costs eleven calls, one for the full
// share and ten for the search.
bool ControlLayoutEditor::fits(const ControlLayout& layout) {
    pk::SceneObject* c = canvas();
    if (!c) return false;
    for (const Default& d : defaults_)
        if (d.object)
            if (auto* r = d.object->get<pk::RectTransform>()) r->anchoredPosition = d.position, r->sizeDelta = d.size;
    const bool ok = layout.misfit(*c, mirrored_, headerDepth_).empty();
    show();
    return ok;
}

void ControlLayoutEditor::onEnable() {
    // Without a DataManager the editor shows the right-hand side with the steering wheel. The side
    // has to be known before canvas() is asked, and the header's depth before fits() is.
    DataManager* data = DataManager::Instance.get();
    mirrored_ = data && pk::contains(data->handelingControls, "LHS");
    const bool arrows = data && pk::contains(data->BSControls, "BC");
    remember();
    if (preview) {
        pk::setActive(preview->find("KestrelCanvasRHS"), !mirrored_);
        pk::setActive(preview->find("KestrelCanvas"), mirrored_);
        if (pk::SceneObject* c = canvas()) {
            pk::setActive(c->find("SteeringWheel"), !arrows);
            pk::setActive(c->find("TurnButtons"), arrows);
        }
        if (pk::SceneObject* header = preview->find("CanvasHeader")) headerDepth_ = ControlLayout::headerDepth(*header);
    }
    // stored_ keeps what was loaded even when layout_ falls back to the default below. Done then
    // sees any difference between them and stores the default in its place.
    stored_ = layout_ = ControlLayout::load();
    if (!fits(layout_)) {
        pk::Log::error("Control layout editor: the stored layout does not fit; starting from the default");
        layout_.reset();
    }
    show();
    selected_ = Control::Accelerator;
    showSelected();
}

void ControlLayoutEditor::showSelected() {
    const ControlLayout::Place& p = layout_.of(selected_);
    // Set without notifying, because a notification would come back as SetSize or SetFade, as if
    // the player had moved the slider.
    if (sizeSlider) sizeSlider->setValueWithoutNotify(p.scale);
    if (fadeSlider) fadeSlider->setValueWithoutNotify(p.alpha);
    if (selectedName)
        if (auto* text = selectedName->object().get<pk::loc::LocalizedText>())
            text->setKey(std::string("layout.control.") + ControlLayout::nameOf(selected_));
}

void ControlLayoutEditor::Select(int control) {
    if (control < 0 || control >= ControlLayout::kControls) {
        pk::Log::error("Control layout editor: no control number " + std::to_string(control));
        return;
    }
    selected_ = static_cast<Control>(control);
    showSelected();
}

void ControlLayoutEditor::drag(Control control, pk::Vec2 by) {
    if (!std::isfinite(by.x) || !std::isfinite(by.y)) return;
    selected_ = control;
    if (mirrored_) by.x = -by.x;  // kept as the right-hand side sees it
    // Along each axis in turn, so a control pushed into a corner still slides along the free
    // side, and in short steps, so a long jump of the finger stops at the first neighbour in
    // the way instead of leaping over it.
    constexpr float kStep = 16.0f;
    for (const pk::Vec2 axis : {pk::Vec2(1.0f, 0.0f), pk::Vec2(0.0f, 1.0f)}) {
        const pk::Vec2 whole = by * axis;
        const float length = std::abs(whole.x) + std::abs(whole.y);
        // A zero length would give zero pieces and a division by zero below.
        if (length == 0.0f) continue;
        // A move of 40 units gives 40 / 16 = 2.5, so 3 pieces of about 13.3 each. The cap bounds
        // the number of fit tests and keeps the cast within int.
        const int pieces = static_cast<int>(std::ceil(std::min(length, 4.0f * ControlLayout::kFrameW) / kStep));
        const pk::Vec2 step = whole / static_cast<float>(pieces);
        for (int i = 0; i < pieces; ++i) {
            // Read afresh for each piece, so a piece starts where the one before it ended.
            const ControlLayout::Place from = layout_.of(control);
            const auto moved = [&](float share) {
                ControlLayout trial = layout_;
                ControlLayout::Place p = from;
                p.offset += step * share;
                trial.set(control, p);
                return trial;
            };
            const float share = furthest([&](float s) { return fits(moved(s)); });
            layout_ = moved(share);
            // A share below 1 means something was in the way: the rest of this axis is dropped,
            // while the other axis still gets its turn.
            if (share < 1.0f) break;
        }
    }
    show();
}

void ControlLayoutEditor::SetSize(float scale) {
    if (!std::isfinite(scale)) return;
    const ControlLayout::Place from = layout_.of(selected_);
    // Goes from the present scale towards the asked one, up or down. From 1.0 towards 1.4 with
    // half the way fitting, the result is 1.2.
    const auto sized = [&](float share) {
        ControlLayout trial = layout_;
        ControlLayout::Place p = from;
        p.scale = from.scale + (scale - from.scale) * share;
        trial.set(selected_, p);
        return trial;
    };
    layout_ = sized(furthest([&](float s) { return fits(sized(s)); }));
    show();
    showSelected();  // the slider back to what fitted
}

void ControlLayoutEditor::SetFade(float alpha) {
    // Fading moves and resizes no box, so no fit test is needed.
    ControlLayout::Place p = layout_.of(selected_);
    p.alpha = alpha;
    layout_.set(selected_, p);
    show();
}

void ControlLayoutEditor::ResetLayout() {
    // Only the working layout is reset; the store keeps its layout until Done.
    layout_.reset();
    show();
    showSelected();
}

void ControlLayoutEditor::Done() {
    // Unchanged, the store stays as it was (a first look writes nothing).
    bool changed = false;
    for (int i = 0; i < ControlLayout::kControls; ++i)
        changed = changed || !(layout_.of(static_cast<Control>(i)) == stored_.of(static_cast<Control>(i)));
    if (changed) layout_.store();
    object().setActive(false);
}

// The edits left in layout_ do no harm, since the next onEnable loads the stored layout over them.
void ControlLayoutEditor::Cancel() { object().setActive(false); }

// drag is not registered by name: the grips reach it through the listeners that remember() adds.
void ControlLayoutEditor::reflect(pk::Reflector<ControlLayoutEditor>& r) {
    r.field("preview", &ControlLayoutEditor::preview)
        .field("sizeSlider", &ControlLayoutEditor::sizeSlider)
        .field("fadeSlider", &ControlLayoutEditor::fadeSlider)
        .field("selectedName", &ControlLayoutEditor::selectedName)
        .method("Select", &ControlLayoutEditor::Select)
        .method("SetSize", &ControlLayoutEditor::SetSize)
        .method("SetFade", &ControlLayoutEditor::SetFade)
        .method("ResetLayout", &ControlLayoutEditor::ResetLayout)
        .method("Done", &ControlLayoutEditor::Done)
        .method("Cancel", &ControlLayoutEditor::Cancel)
        .method("selected", &ControlLayoutEditor::selected);
}

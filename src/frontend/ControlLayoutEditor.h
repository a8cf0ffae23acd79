#pragma once
#include <vector>

#include "controls/ControlLayout.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

// The control layout editor, a full-screen panel over the "Controls and view" page: the
// driving controls as the level draws them on the player's side (scenes::buildLayoutPreview
// under `preview`), each dragged by a finger to a new place, the one last touched sized and
// faded by the two sliders. A control stops where it would leave the screen or cover the
// header or another control. Done stores the layout ("ControlLayout", only when it changed),
// Cancel leaves the stored one as it was.
class ControlLayoutEditor : public pk::Component {
    PK_COMPONENT(ControlLayoutEditor)
public:
    using Control = ControlLayout::Control;

    pk::Ref<pk::SceneObject> preview;  // holds "KestrelCanvasRHS", "KestrelCanvas", "CanvasHeader"
    pk::Ref<pk::Slider> sizeSlider;    // 0.7 to 1.5
    pk::Ref<pk::Slider> fadeSlider;    // 0.4 to 1
    pk::Ref<pk::Text> selectedName;    // the chosen control, in words

    void onEnable() override;
    // Bound to the panel's controls.
    void Select(int control);
    void SetSize(float scale);
    void SetFade(float alpha);
    void ResetLayout();
    void Done();
    void Cancel();
    // The chosen control moved by `by` reference units (x right, y up) as far as it may go.
    void drag(Control control, pk::Vec2 by);

    const ControlLayout& layout() const { return layout_; }
    int selected() const { return static_cast<int>(selected_); }

    static void reflect(pk::Reflector<ControlLayoutEditor>& r);

private:
    struct Default {
        pk::Ref<pk::SceneObject> object;
        pk::Vec2 position, size;
        float opacity;
    };
    pk::SceneObject* canvas() const;
    void remember();
    void show();
    bool fits(const ControlLayout& layout);
    void showSelected();

    ControlLayout layout_, stored_;
    Control selected_ = Control::Accelerator;
    bool mirrored_ = false;
    float headerDepth_ = 0.0f;
    std::vector<Default> defaults_;
};

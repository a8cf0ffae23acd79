#pragma once
#include "platform/engine/Engine.h"
#include "platform/render/RenderQuality.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

// The "Controls and view" page's quality rows: a preset (low, medium, high) in a toggle group
// and the render scale (50-100%) on a slider. Until the player changes them the game plays on
// the first launch's measurement (or, under automation, medium at 100% with the dynamic scale
// off) and stores nothing; a change is stored at once as "Quality" (string) and "RenderScale"
// (float) and taken at the next frame drawn.
class QualitySettings : public pk::Component {
    PK_COMPONENT(QualitySettings)
public:
    static constexpr const char* kQualityKey = "Quality";
    static constexpr const char* kScaleKey = "RenderScale";

    pk::Ref<pk::Toggle> low, medium, high;
    pk::Ref<pk::Slider> slider;  // 0 to 1 across 50-100%
    pk::Ref<pk::Text> readout;   // the scale in words

    void onEnable() override;
    // Bound to the preset toggles' changes (each acts when it comes on).
    void PickLow(bool on);
    void PickMedium(bool on);
    void PickHigh(bool on);
    // Bound to the slider's change.
    void PickScale();

    // At start: the stored choice where there is one; else, in real time, the first launch's
    // measurement is asked of the renderer (medium meanwhile). A stored value that is no
    // preset or scale is logged and left out. The dynamic scale is on in real time, off under
    // automation (a driver command can set it).
    static void applyStored(bool automation);

    static void reflect(pk::Reflector<QualitySettings>& r);

private:
    void pick(pk::QualityPreset preset);
    void show();
};

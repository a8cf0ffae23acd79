#pragma once
#include "platform/engine/Engine.h"
#include "platform/ui/Scrollbar.h"

// The dashboard gear control of one control layout: its slider's value (0 to 1) picks first
// gear, neutral or reverse on the player's vehicle, and both layouts' sliders then show the
// choice.
class GearSliderControl : public pk::Component {
    PK_COMPONENT(GearSliderControl)
public:
    pk::Ref<pk::Scrollbar> slider;  // on this object when not set

    void awake() override;
    void onDestroy() override;

    // What the slider calls when the player moves it.
    void OnGearSlider(float value);

    // 0 for 0, 1 for (0, 0.5], 2 above 0.5.
    static int positionOf(float value);
    int appliedPosition() const { return lastPosition; }

    static void reflect(pk::Reflector<GearSliderControl>& r);

private:
    int lastPosition = 0;  // the gear position applied last
    int listener = 0;
};

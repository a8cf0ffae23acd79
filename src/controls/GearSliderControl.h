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
    // The knob let go settles on the nearest gear's mark through the slider itself, so the
    // gear and both sliders follow as for any move: D for 0.25 and below, R above 0.5, else N.
    void Settle();
    static float detentOf(float value);

    // 0 for 0, 1 for (0, 0.5], 2 above 0.5.
    static int positionOf(float value);
    // Both layouts' sliders show gear position `position` (0 first, 1 neutral, 2 reverse),
    // whichever control chose it; a slider already within that position keeps its value.
    static void showPosition(int position);
    int appliedPosition() const { return lastPosition; }

    static void reflect(pk::Reflector<GearSliderControl>& r);

private:
    // Sets both layouts' sliders to `value` (all of them, or only those showing another
    // position) and tells their controls the position, so it is not applied a second time.
    static void mirror(float value, int position, bool onlyOthers);

    int lastPosition = 0;  // the gear position applied last
    int listener = 0;
    int releaseListener = 0;
};

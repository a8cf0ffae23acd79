#pragma once
#include "platform/engine/Engine.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

// The "Controls and view" page's ruler. The layout draws the page's bar 85.6 mm long (a bank
// card's long side) at the screen's density as the game knows it; the player slides `slider`
// until the bar matches a card held against the screen, and the density that makes it match is
// stored as the float "PxPerMm" (drawn pixels per millimetre), by which the layout then sizes
// every control. Reset forgets it, back to the platform's estimate.
class ScreenCalibration : public pk::Component {
    PK_COMPONENT(ScreenCalibration)
public:
    static constexpr const char* kKey = "PxPerMm";
    // The slider's range: half to one and a half times the estimate.
    static constexpr float kLeastShare = 0.5f;
    static constexpr float kMostShare = 1.5f;

    pk::Ref<pk::Slider> slider;  // 0 to 1 across the range
    pk::Ref<pk::Text> readout;   // the density in words

    void onEnable() override;
    // Bound to the slider's change.
    void Calibrate();
    // Bound to the page's reset button.
    void ResetCalibration();

    // Applies the stored calibration at start; a stored value that is no density is logged
    // and left out (the estimate stands).
    static void applyStored();
    // What the slider scales: the platform's estimate, else a desktop screen's 96 dots an inch.
    static float base();

    static void reflect(pk::Reflector<ScreenCalibration>& r);

private:
    void show();
};

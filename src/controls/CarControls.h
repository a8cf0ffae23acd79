#pragma once
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"

// The gear display next to the pedals: drive or reverse, flipped by the gear button, which
// puts the player's car in reverse or back in first gear. Display and gear sliders follow
// the car's gear whichever control changed it.
class CarControls : public pk::Component {
    PK_COMPONENT(CarControls)
public:
    static inline pk::Ref<CarControls> Instance;

    bool D = false;  // true while the display shows drive
    std::string GD;  // drive sprite
    std::string GR;  // reverse sprite
    std::vector<pk::Ref<pk::Image>> GearI;

    // Set by the scene data; no operation reads them.
    bool LHS = false;
    bool RHS = false;
    std::string Pressed;
    std::string Unpressed;
    std::vector<pk::Ref<pk::Image>> AccelButton;
    pk::Ref<pk::SceneObject> LeftHS;
    pk::Ref<pk::SceneObject> RightHS;

    void awake() override;
    void start() override;
    void update() override;

    void Gear();

    static void reflect(pk::Reflector<CarControls>& r);

private:
    void showSprites();
    int shownPosition_ = -1;  // the car's gear position the controls show (0 drive, 1 neutral, 2 reverse)
};

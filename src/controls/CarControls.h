#pragma once
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"

// The gear display next to the pedals: drive or reverse, flipped by the gear button.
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

    void Gear();

    static void reflect(pk::Reflector<CarControls>& r);
};

#pragma once
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace pk {
class TrafficController;
}

// The traffic panel: shows the pool size, lets the slider set how many traffic cars drive
// at once, and shows once a second how many do.
class DensityController : public pk::Component {
    PK_COMPONENT(DensityController)
public:
    pk::Ref<pk::Text> poolSizeText;
    pk::Ref<pk::Text> densityText;
    pk::Ref<pk::Text> activeText;
    pk::Ref<pk::Slider> densitySlider;

    void start() override;

    void SetDensity();

    // A number the way the panel prints it: whole values without decimals (12, 12.7).
    static std::string general(float value);

    static void reflect(pk::Reflector<DensityController>& r);

private:
    pk::Routine UpdateText();
    pk::TrafficController* traffic() const;
};

/*
 * Keeps the gear display and the gear sliders in step with the active vehicle. Gear() flips the
 * display and changes the gear at once, while update() compares the car's real gear with the
 * position last shown and passes a change on to the sprites and GearSliderControl.
 */
#include "controls/CarControls.h"

#include "controls/GearSliderControl.h"
#include "platform/engine/Log.h"
#include "platform/vehicle/Vehicle.h"

void CarControls::awake() { Instance = this; }

// The images keep the sprites the scene gave them until the first press.
void CarControls::start() { D = true; }

void CarControls::Gear() {
    D = !D;
    showSprites();
    // Reverse from drive or neutral; first gear from reverse.
    if (pk::Vehicle* car = pk::Vehicle::active().get()) {
        car->setNeutral(false);
        car->changeGear(D ? 0 : -1);
    }
}

void CarControls::update() {
    pk::Vehicle* car = pk::Vehicle::active().get();
    if (!car) return;
    // Neutral is tested first and wins over the gear number; otherwise gear -1 gives 2 and gear 0
    // or higher gives 0.
    const int position = car->neutral ? 1 : car->gear() < 0 ? 2 : 0;
    if (position == shownPosition_) return;
    shownPosition_ = position;
    // The display has two states, so neutral counts as drive. After Gear() D already agrees, and
    // the sprites are not set twice.
    if (D != (position != 2)) {
        D = position != 2;
        showSprites();
    }
    GearSliderControl::showPosition(position);
}

void CarControls::showSprites() {
    const std::string& sprite = D ? GD : GR;
    for (std::size_t i = 0; i < GearI.size(); ++i) {
        if (!GearI[i]) {
            pk::Log::error("CarControls: gear image " + std::to_string(i) + " is missing");
            continue;
        }
        GearI[i]->setSprite(sprite);
    }
}

void CarControls::reflect(pk::Reflector<CarControls>& r) {
    r.field("D", &CarControls::D)
        .field("GD", &CarControls::GD)
        .field("GR", &CarControls::GR)
        .field("GearI", &CarControls::GearI)
        .field("Pressed", &CarControls::Pressed)
        .field("Unpressed", &CarControls::Unpressed)
        .field("AccelButton", &CarControls::AccelButton)
        .field("LeftHS", &CarControls::LeftHS)
        .field("RightHS", &CarControls::RightHS)
        .method("Gear", &CarControls::Gear);
}

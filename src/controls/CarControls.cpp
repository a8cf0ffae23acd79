#include "controls/CarControls.h"

#include "platform/engine/Log.h"

void CarControls::awake() { Instance = this; }

// The images keep the sprites the scene gave them until the first press.
void CarControls::start() { D = true; }

void CarControls::Gear() {
    D = !D;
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
        .method("Gear", &CarControls::Gear);
}

#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

namespace pk {

// Where the sound is heard from: its object's position, with the object's right-hand side as
// the right ear. The level's camera carries it. Of several live listeners the one enabled
// last hears; with none the sound keeps the last place it heard from.
class Listener : public Component {
    PK_COMPONENT(Listener)
public:
    // The listener that hears now, or nullptr.
    static Listener* current();

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflector<Listener>&) {}
};

}  // namespace pk

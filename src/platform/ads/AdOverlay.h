#pragma once
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/ui/Text.h"

namespace pk::ads {

// Sits on the "AdOverlay" root while a full-screen advert is on screen; a touch on it is taken
// from the game under it until let go. For a rewarded advert it counts unscaled frame time
// (the game may hold the time scale at 0 meanwhile) and tells the network once the watch
// time has passed, showing the seconds left meanwhile.
class AdOverlay : public Component {
    PK_COMPONENT(AdOverlay)
public:
    std::uint64_t showing = 0;  // which showing of the network this overlay belongs to
    double watchTime = 0.0;     // 0: nothing to earn
    double watched = 0.0;
    // Parts of the overlay's look, when it has them: what the advert is, and the seconds
    // left to the reward inside the panel shown only for a rewarded advert (a picture on the
    // same object shows the "tick" icon once it is earned).
    Ref<Text> headline;
    Ref<Text> countdown;
    Ref<SceneObject> rewardPanel;

    // Fills the look in for this showing.
    void present(const std::string& label);
    void update() override;

    static void reflect(Reflector<AdOverlay>& r);

private:
    void showCountdown();

    bool told_ = false;
};

}  // namespace pk::ads

#pragma once
#include <functional>

#include "platform/ads/AdTypes.h"

namespace pk {
class Button;
}

namespace pk::ads {

class MobileAds {
public:
    // Starts the network; `done` runs on the main thread, inside a frame. Adverts may be
    // requested before it has finished, as with real networks.
    static void initialize(std::function<void(InitializationStatus)> done);
    static bool initialized();

    // A full-screen advert (interstitial, rewarded, app-open) covers the game.
    static bool fullScreenShowing();
    // Its close control while it is shown and can be pressed; nullptr otherwise.
    static Button* fullScreenClose();
};

}  // namespace pk::ads

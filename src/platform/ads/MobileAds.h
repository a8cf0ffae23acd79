#pragma once
#include <functional>

#include "platform/ads/AdTypes.h"

namespace pk::ads {

class MobileAds {
public:
    // Starts the network; `done` runs on the main thread, inside a frame. Adverts may be
    // requested before it has finished, as with real networks.
    static void initialize(std::function<void(InitializationStatus)> done);
    static bool initialized();
};

}  // namespace pk::ads

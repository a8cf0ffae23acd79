#pragma once
#include <string>

#include "platform/ads/FullScreenAd.h"

namespace pk::ads {

// A full-screen advert between screens; reports opening and closed when shown.
class InterstitialAd : public FullScreenAd<InterstitialAd> {
public:
    explicit InterstitialAd(std::string unitId);

    void show();
    // No report reaches this advert afterwards; its handlers are dropped.
    void destroy() { destroyShared(); }
};

}  // namespace pk::ads

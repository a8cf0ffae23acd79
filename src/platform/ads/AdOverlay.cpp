#include "platform/ads/AdOverlay.h"

#include "platform/ads/AdNetwork.h"
#include "platform/engine/Time.h"

namespace pk::ads {

void AdOverlay::update() {
    if (told_ || watchTime <= 0.0) return;
    watched += Time::unscaledDeltaTime();
    if (watched + 1e-9 >= watchTime) {
        told_ = true;
        AdNetwork::watched(showing);
    }
}

void AdOverlay::reflect(Reflector<AdOverlay>& r) {
    r.field("watchTime", &AdOverlay::watchTime).field("watched", &AdOverlay::watched);
}

}  // namespace pk::ads

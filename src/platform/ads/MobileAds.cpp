/*
 * Starts the local advert network and reports a single ready adapter to the caller's callback.
 * initialized() turns true as soon as initialize() is called, before that callback runs; a
 * repeated call skips only the log line.
 */
#include "platform/ads/MobileAds.h"

#include "platform/ads/AdNetwork.h"
#include "platform/engine/Log.h"

namespace pk::ads {
namespace {
bool started = false;
}

void MobileAds::initialize(std::function<void(InitializationStatus)> done) {
    if (!started) Log::info("Ads: local advert network initialising");
    started = true;
    AdNetwork::initialize([done = std::move(done)] {
        if (!done) return;
        InitializationStatus status;
        status.adapters["LocalAdvertNetwork"] = AdapterStatus{true, "Ready"};
        done(status);
    });
}

bool MobileAds::initialized() { return started; }

}  // namespace pk::ads

/*
 * Forwards start-up and full-screen queries to AdNetwork, keeping only a flag of its own.
 */
#include "platform/ads/MobileAds.h"

#include "platform/ads/AdNetwork.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"

namespace pk::ads {
namespace {
// Set before AdNetwork is asked to start, so true does not mean `done` has run.
bool started = false;
}

void MobileAds::initialize(std::function<void(InitializationStatus)> done) {
    if (!started) Log::info("Ads: local advert network initialising");
    started = true;
    AdNetwork::initialize([done = std::move(done)] {
        // Calling an empty std::function throws, so a caller may pass none.
        if (!done) return;
        InitializationStatus status;
        status.adapters["LocalAdvertNetwork"] = AdapterStatus{true, "Ready"};
        done(status);
    });
}

bool MobileAds::initialized() { return started; }

bool MobileAds::fullScreenShowing() { return AdNetwork::showing().has_value(); }

Button* MobileAds::fullScreenClose() {
    SceneObject* root = AdNetwork::overlay();
    // A missing overlay, "Close" object or Button each falls through to nullptr.
    SceneObject* close = root ? root->find("Close") : nullptr;
    Button* button = close ? close->get<Button>() : nullptr;
    return button && button->canBePressed() ? button : nullptr;
}

}  // namespace pk::ads

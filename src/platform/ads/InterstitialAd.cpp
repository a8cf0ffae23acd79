/*
 * Gives the shared full-screen advert its interstitial format and its opening report, with no
 * reward report.
 */
#include "platform/ads/InterstitialAd.h"

namespace pk::ads {

InterstitialAd::InterstitialAd(std::string unitId)
    : FullScreenAd(std::move(unitId), Format::Interstitial, "interstitial") {}

void InterstitialAd::show() {
    present(
        [this] {
            if (!destroyed_) OnAdOpening.raise(*this, {});
        },
        nullptr);
}

}  // namespace pk::ads

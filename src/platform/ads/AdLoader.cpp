/*
 * Turns a load request into one later report on the loader's event lists. Requests carry a weak
 * pointer, so a pending one does not keep the loader alive. After destroy, new requests are
 * refused and late reports are dropped.
 */
#include "platform/ads/AdLoader.h"

#include "platform/ads/AdNetwork.h"
#include "platform/engine/Log.h"

namespace pk::ads {

AdLoader::AdLoader(std::string unitId, bool nativeAds) : unitId_(std::move(unitId)), native_(nativeAds) {}

void AdLoader::loadAd(const AdRequest&) {
    if (destroyed_) {
        Log::error("Ads: loadAd on a destroyed advert loader (" + unitId_ + ")");
        return;
    }
    if (weak_from_this().expired()) {
        Log::error("Ads: loadAd on an advert loader not held by a shared pointer; it would never hear back");
        return;
    }
    if (!native_) {
        Log::error("Ads: advert loader for " + unitId_ + " asks for no advert format (forNativeAd was not called)");
        // The callback holds a bare this, so the weak pointer passed with it is what ties the
        // report to a living loader.
        AdNetwork::deliver(weak_from_this(), [this] {
            if (!destroyed_) OnAdFailedToLoad.raise(*this, {ErrorCode::InvalidRequest, "The loader asks for no advert format."});
        });
        return;
    }
    // The assets the network serves now, not whatever it serves when the report arrives.
    AdNetwork::load(Format::Native, unitId_, weak_from_this(),
                    [this, assets = AdNetwork::nativeAssets()](const std::optional<LoadAdError>& error) {
                        // destroy() may have been called between the request and this report.
                        if (destroyed_) return;
                        if (error)
                            OnAdFailedToLoad.raise(*this, *error);
                        else
                            OnNativeAdLoaded.raise(*this, {std::make_shared<NativeAd>(unitId_, assets)});
                    });
}

void AdLoader::destroy() {
    destroyed_ = true;
    OnNativeAdLoaded.clear();
    OnAdFailedToLoad.clear();
}

}  // namespace pk::ads

/*
 * Declares the loader for native adverts and the builder that makes it. The builder collects the
 * unit id and format, build hands out a shared loader, and results arrive through the two event
 * lists.
 */
#pragma once
#include <memory>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/NativeAd.h"

namespace pk::ads {

struct NativeAdEventArgs {
    // Shared, so a handler can copy the pointer and keep the advert after the report ends.
    std::shared_ptr<NativeAd> nativeAd;
};

// Loads native adverts for one unit id:
//   auto loader = AdLoader::Builder(unitId).forNativeAd().build();
//   loader->OnNativeAdLoaded.add(...); loader->loadAd(AdRequest{});
// Each loadAd() gives one report. Several may be under way at once.
class AdLoader : public std::enable_shared_from_this<AdLoader> {
public:
    class Builder {
    public:
        explicit Builder(std::string unitId) : unitId_(std::move(unitId)) {}
        // Without this call, loadAd reports InvalidRequest instead of loading.
        Builder& forNativeAd() {
            native_ = true;
            return *this;
        }
        // Creates the shared ownership that loadAd insists on; a loader built on the stack would
        // be refused.
        std::shared_ptr<AdLoader> build() const { return std::make_shared<AdLoader>(unitId_, native_); }

    private:
        std::string unitId_;
        bool native_ = false;
    };

    AdLoader(std::string unitId, bool nativeAds);
    AdLoader(const AdLoader&) = delete;
    AdLoader& operator=(const AdLoader&) = delete;

    const std::string& unitId() const { return unitId_; }
    bool loadsNativeAds() const { return native_; }
    void loadAd(const AdRequest& request = {});
    void destroy();

    AdEvent<AdLoader, NativeAdEventArgs> OnNativeAdLoaded;
    AdEvent<AdLoader, LoadAdError> OnAdFailedToLoad;

private:
    std::string unitId_;
    bool native_;
    // Nothing sets this back to false, so a destroyed loader cannot be reused.
    bool destroyed_ = false;
};

}  // namespace pk::ads

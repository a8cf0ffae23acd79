#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdTypes.h"
#include "platform/engine/Log.h"

namespace pk::ads {

// What the interstitial and rewarded adverts share: loading, the loaded state, show
// failures and the reports every full-screen advert gives. Hold one in a std::shared_ptr:
// reports reach it through a weak reference, so one that arrives after it has gone is
// dropped. Main thread only. A loaded advert is shown at most once; load it again for another.
template <class Derived>
class FullScreenAd : public std::enable_shared_from_this<Derived> {
public:
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    const std::string& unitId() const { return unitId_; }
    bool isLoaded() const { return loaded_; }
    bool isLoading() const { return loading_; }
    bool destroyed() const { return destroyed_; }

    void load(const AdRequest& = {}) {
        if (!usable("load")) return;
        if (loading_) {
            AdNetwork::deliver(this->weak_from_this(), [this] {
                if (!destroyed_) OnAdFailedToLoad.raise(self(), {ErrorCode::InvalidRequest, "This advert is already loading."});
            });
            return;
        }
        loading_ = true;
        AdNetwork::load(format_, unitId_, this->weak_from_this(), [this](const std::optional<LoadAdError>& error) {
            if (destroyed_) return;
            loading_ = false;
            if (error) {
                OnAdFailedToLoad.raise(self(), *error);
            } else {
                loaded_ = true;
                OnAdLoaded.raise(self(), {});
            }
        });
    }

    AdEvent<Derived, EventArgs> OnAdLoaded;
    AdEvent<Derived, LoadAdError> OnAdFailedToLoad;
    AdEvent<Derived, EventArgs> OnAdOpening;
    AdEvent<Derived, AdError> OnAdFailedToShow;
    AdEvent<Derived, EventArgs> OnAdClosed;

protected:
    // `kind` names the format in log lines ("interstitial", "rewarded").
    FullScreenAd(std::string unitId, Format format, const char* kind)
        : unitId_(std::move(unitId)), format_(format), kind_(kind) {}

    Derived& self() { return static_cast<Derived&>(*this); }

    bool usable(const char* what) {
        if (destroyed_) {
            Log::error(std::string("Ads: ") + what + " on a destroyed " + kind_ + " advert (" + unitId_ + ")");
            return false;
        }
        if (this->weak_from_this().expired()) {
            const char* article = std::string("aeiou").find(kind_[0]) != std::string::npos ? "an " : "a ";
            Log::error(std::string("Ads: ") + what + " on " + article + kind_ +
                       " advert not held by a shared pointer; it would never hear back");
            return false;
        }
        return true;
    }

    // Puts the advert on screen with the given reports; a loaded advert only.
    void present(AdNetwork::Report opened, AdNetwork::Report earned) {
        if (!usable("show")) return;
        if (!loaded_) {
            reportShowFailure({ErrorCode::NotReady, "The advert is not loaded."});
            return;
        }
        auto closed = [this] {
            if (!destroyed_) OnAdClosed.raise(self(), {});
        };
        if (auto error = AdNetwork::present({format_, this->weak_from_this(), std::move(opened), std::move(earned), closed})) {
            reportShowFailure(std::move(*error));
            return;
        }
        loaded_ = false;
    }

    // No report reaches the advert afterwards; the shared handlers are dropped.
    void destroyShared() {
        destroyed_ = true;
        loaded_ = false;
        loading_ = false;
        OnAdLoaded.clear();
        OnAdFailedToLoad.clear();
        OnAdOpening.clear();
        OnAdFailedToShow.clear();
        OnAdClosed.clear();
    }

    bool destroyed_ = false;

private:
    void reportShowFailure(AdError error) {
        AdNetwork::deliver(this->weak_from_this(), [this, error = std::move(error)] {
            if (!destroyed_) OnAdFailedToShow.raise(self(), error);
        });
    }

    std::string unitId_;
    Format format_;
    const char* kind_;
    bool loaded_ = false;
    bool loading_ = false;
};

}  // namespace pk::ads

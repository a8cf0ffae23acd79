#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/ads/AdTypes.h"
#include "platform/engine/Ref.h"

namespace pk {
class SceneObject;
}

namespace pk::ads {

enum class NativeAsset { Icon, AdChoicesLogo, Headline, Body, CallToAction, Advertiser };

// A native advert: its assets for the game's own panel, and the scene objects the game
// registered as showing them (where a real network would track impressions and clicks).
class NativeAd {
public:
    NativeAd(std::string unitId, NativeAssets assets);

    const std::string& unitId() const { return unitId_; }
    const std::string& headline() const { return assets_.headline; }
    const std::string& body() const { return assets_.body; }
    const std::string& callToAction() const { return assets_.callToAction; }
    const std::string& advertiser() const { return assets_.advertiser; }
    const std::string& iconTexture() const { return assets_.iconTexture; }
    const std::string& adChoicesLogoTexture() const { return assets_.adChoicesLogoTexture; }

    // Each returns whether the object was registered (false after destroy()).
    bool registerIconImage(SceneObject& object) { return add(NativeAsset::Icon, object); }
    bool registerAdChoicesLogo(SceneObject& object) { return add(NativeAsset::AdChoicesLogo, object); }
    bool registerHeadlineText(SceneObject& object) { return add(NativeAsset::Headline, object); }
    bool registerBodyText(SceneObject& object) { return add(NativeAsset::Body, object); }
    bool registerCallToAction(SceneObject& object) { return add(NativeAsset::CallToAction, object); }
    bool registerAdvertiserText(SceneObject& object) { return add(NativeAsset::Advertiser, object); }
    // The registered objects of an asset that still exist, in registration order.
    std::vector<SceneObject*> registered(NativeAsset asset) const;

    void destroy();
    bool destroyed() const { return destroyed_; }

private:
    bool add(NativeAsset asset, SceneObject& object);

    std::string unitId_;
    NativeAssets assets_;
    std::array<std::vector<Ref<SceneObject>>, 6> registered_;
    bool destroyed_ = false;
};

}  // namespace pk::ads

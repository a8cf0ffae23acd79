/*
 * Holds an advert's texts and, per asset kind, the scene objects that show them. The lists only
 * grow until destroy(), which empties them and makes add() refuse further objects.
 */
#include "platform/ads/NativeAd.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace pk::ads {

NativeAd::NativeAd(std::string unitId, NativeAssets assets) : unitId_(std::move(unitId)), assets_(std::move(assets)) {}

bool NativeAd::add(NativeAsset asset, SceneObject& object) {
    if (destroyed_) {
        Log::error("Ads: scene object \"" + object.path() + "\" registered with a destroyed native advert");
        return false;
    }
    // The enum value is the index, so the array needs one slot for each NativeAsset.
    registered_[static_cast<std::size_t>(asset)].emplace_back(object);
    return true;
}

std::vector<SceneObject*> NativeAd::registered(NativeAsset asset) const {
    std::vector<SceneObject*> live;
    for (const auto& ref : registered_[static_cast<std::size_t>(asset)])
        if (SceneObject* o = ref.get()) live.push_back(o);
    return live;
}

void NativeAd::destroy() {
    destroyed_ = true;
    for (auto& list : registered_) list.clear();
}

}  // namespace pk::ads

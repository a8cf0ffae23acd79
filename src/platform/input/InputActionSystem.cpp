/*
 * Holds references to assets and calls update() on the enabled ones at each run; add() keeps an
 * asset from being listed twice.
 */
#include "platform/input/InputActionSystem.h"

#include <algorithm>

#include "platform/input/InputActions.h"

namespace pk::input {

void InputActionSystem::add(InputActionAsset& asset) {
    std::erase_if(assets_, [](const Ref<InputActionAsset>& a) { return !a; });
    for (auto& a : assets_)
        if (a.get() == &asset) return;
    assets_.emplace_back(asset);
}

std::size_t InputActionSystem::count() const {
    // Destroyed assets may still sit in the list until the next add() or run(), so only live
    // references count.
    return static_cast<std::size_t>(std::count_if(assets_.begin(), assets_.end(), [](auto& a) { return bool(a); }));
}

void InputActionSystem::run(double) {
    // A copy: a listener may enable another asset, or destroy one, while we go.
    const std::vector<Ref<InputActionAsset>> list = assets_;
    for (const auto& ref : list)
        if (InputActionAsset* asset = ref.get(); asset && asset->enabled()) asset->update();
    std::erase_if(assets_, [](const Ref<InputActionAsset>& a) { return !a; });
}

}  // namespace pk::input

#pragma once
#include <cstddef>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"

namespace pk::input {

class InputActionAsset;

// Feeds every asset with an enabled map from the frame's keyboard state, once per frame
// (frame step 6, after the per-frame steps, on the input latched at the start of the frame).
// Assets join when one of their maps is enabled and drop out once destroyed.
class InputActionSystem : public EngineSystem {
public:
    void add(InputActionAsset& asset);
    std::size_t count() const;

    void run(double dt) override;

private:
    std::vector<Ref<InputActionAsset>> assets_;
};

}  // namespace pk::input

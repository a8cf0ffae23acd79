#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"

namespace pk {

class Animator;

// Steps every live animator once per frame (frame step 6), in the order they went live.
class AnimatorSystem : public EngineSystem {
public:
    void add(Animator& animator);
    void remove(Animator& animator);
    std::size_t count() const { return animators_.size(); }

    void run(double dt) override;
    void componentDestroyed(Component& component) override;

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace pk

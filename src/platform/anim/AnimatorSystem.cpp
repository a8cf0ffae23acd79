/*
 * Keeps the list of animators to step, with inSystem_ on each animator mirroring its membership so
 * that repeated add() or remove() calls do nothing.
 */
#include "platform/anim/AnimatorSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"

namespace pk {

void AnimatorSystem::add(Animator& animator) {
    if (animator.inSystem_) return;
    animator.inSystem_ = true;
    animators_.emplace_back(animator);
}

void AnimatorSystem::remove(Animator& animator) {
    if (!animator.inSystem_) return;
    animator.inSystem_ = false;
    // Also sweeps out references that no longer lead to an animator.
    std::erase_if(animators_, [&](const Ref<Animator>& a) { return !a || a.get() == &animator; });
}

void AnimatorSystem::run(double dt) {
    // A copy: event handlers may enable or disable animators while we walk the list.
    const std::vector<Ref<Animator>> list = animators_;
    for (const auto& ref : list) {
        Animator* a = ref.get();
        // Skips animators an earlier handler removed during this walk; newly added ones wait for
        // the next run.
        if (a && a->inSystem_) a->step(dt);
    }
}

void AnimatorSystem::componentDestroyed(Component& component) {
    if (auto* a = dynamic_cast<Animator*>(&component)) remove(*a);
}

}  // namespace pk

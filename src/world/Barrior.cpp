/*
 * Alternates a boom between up and down with a routine that handles one phase, then starts itself
 * again for the next.
 */
#include "world/Barrior.h"

#include "platform/engine/Log.h"

void Barrior::start() {
    // Every cycle begins in the up phase, whatever value `up` held before.
    up = true;
    anim = object().get<pk::Animator>();
    // Without an animator the boom cannot move, but the cycle still keeps time.
    if (!anim) pk::Log::error("Barrior on \"" + object().path() + "\" has no Animator");
    startRoutine("waitToclose", waitToclose());
}

pk::Routine Barrior::waitToclose() {
    if (up) {
        co_await pk::seconds(kUpSeconds);
        if (anim) anim->setTrigger("Down");
        up = false;
    } else {
        co_await pk::seconds(Delay);
        if (anim) anim->setTrigger("Up");
        up = true;
    }
    // Started after `up` has flipped, so the new run takes the other branch.
    startRoutine("waitToclose", waitToclose());
}

void Barrior::reflect(pk::Reflector<Barrior>& r) {
    r.field("Delay", &Barrior::Delay).field("up", &Barrior::up);
}

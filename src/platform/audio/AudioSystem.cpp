#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Time.h"

namespace pk {

void AudioSystem::add(AudioSource& source) {
    if (source.inSystem_) return;
    source.inSystem_ = true;
    sources_.emplace_back(source);
}

void AudioSystem::remove(AudioSource& source) {
    if (!source.inSystem_) return;
    source.inSystem_ = false;
    std::erase_if(sources_, [&](const Ref<AudioSource>& s) { return !s || s.get() == &source; });
}

void AudioSystem::animate(double) {
    // Sound keeps going while the game is paused or slowed: unscaled time, not the frame's scaled dt.
    const double dt = Time::unscaledDeltaTime();
    const std::vector<Ref<AudioSource>> list = sources_;
    for (const auto& ref : list) {
        AudioSource* s = ref.get();
        if (s && s->inSystem_) s->advance(dt);
    }
}

void AudioSystem::componentDestroyed(Component& component) {
    if (auto* s = dynamic_cast<AudioSource*>(&component)) remove(*s);
}

}  // namespace pk

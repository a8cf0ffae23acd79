#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"

namespace pk {

class AudioSource;

// Moves every live audio source on once per frame by the unscaled frame time.
class AudioSystem : public EngineSystem {
public:
    void add(AudioSource& source);
    void remove(AudioSource& source);
    std::size_t count() const { return sources_.size(); }

    void animate(double dt) override;
    void componentDestroyed(Component& component) override;

private:
    std::vector<Ref<AudioSource>> sources_;
};

}  // namespace pk

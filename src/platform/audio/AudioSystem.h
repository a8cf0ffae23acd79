#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoundCommand.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"

namespace pk {

class AudioMixer;
class AudioSource;
class SoundOutput;

// Moves every live audio source on once per frame, and at the audio phase hands the frame's
// changes to the sound output when one is attached: the sources' states as they differ
// from what the output was last told, the plays, one-shots and stops in the order they
// happened, the levels of the mixers the sources play through, the camera's place and
// whether the game is paused or in the background.
class AudioSystem : public EngineSystem {
public:
    void add(AudioSource& source);
    void remove(AudioSource& source);
    std::size_t count() const { return sources_.size(); }

    // Not owned; null detaches. A newly attached output is told everything afresh.
    void attach(SoundOutput* output);
    SoundOutput* output() const { return output_; }
    // A play, one-shot or stop of `source`, passed on at the next audio phase.
    void told(AudioSource& source, SoundCommand command);

    // The audio phase (after the after-frame steps, before the draw): the sources move on,
    // then the output hears of the frame's changes.
    void run(double dt) override;
    void feedOutput();
    void componentDestroyed(Component& component) override;

private:
    void tellState(AudioSource& source);
    void tellMixers();
    void tellWorld();

    std::vector<Ref<AudioSource>> sources_;
    SoundOutput* output_ = nullptr;
    std::vector<SoundCommand> pending_;
    struct MixerTold {
        std::weak_ptr<AudioMixer> mixer;
        std::uint64_t version = 0;
        bool told = false;
    };
    std::vector<MixerTold> mixers_;
    bool worldKnown_ = false;
    bool gamePaused_ = false, background_ = false;
    Vec3 listener_{0.0f}, listenerRight_{1.0f, 0.0f, 0.0f};
};

}  // namespace pk

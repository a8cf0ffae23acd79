#pragma once
#include "platform/audio/SoundCommand.h"

namespace pk {

// Where the audio model's changes go to be heard: every play, one-shot, stop, mute,
// volume, pitch, loop and placement change of every source, and every exposed mixer level,
// handed over at the audio phase (after the after-frame steps, so every sound a frame
// starts is in it). The headless game attaches none.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void receive(const SoundCommand& command) = 0;
    // The frame's commands are all in.
    virtual void frameDone() {}
};

}  // namespace pk

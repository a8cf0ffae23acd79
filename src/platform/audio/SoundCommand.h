#pragma once
#include <cstdint>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Math.h"

namespace pk {

// One change of the audio model, as the sound output receives it at the audio phase.
// Sources are known by a number that no other source of the process ever has.
struct SoundCommand {
    enum class Kind : std::uint8_t {
        Play,        // clip: the source's clip from the top, cutting what it played before
        OneShot,     // clip at value (the volume scale) as an overlay
        Stop,        // everything on the source
        Mute,        // value 1 muted, 0 not
        Volume,      // value 0..1
        Pitch,       // value, 1 = as recorded
        Loop,        // value 1 loops the clip
        Route,       // mixer: the mixer the source plays through (empty: none)
        Place,       // value 1: heard at `position`; 0: not placed in the world
        Pause,       // value 1: the source pauses with the game (time scale 0)
        Release,     // the source is gone
        MixerLevel,  // mixer, parameter: an exposed level, value in dB
        Listener,    // position: where the camera hears from; right: its right-hand direction
        GamePaused,  // value 1 while the time scale is 0 or the game is held
        Background,  // value 1 while the application is in the background
    };

    Kind kind = Kind::Stop;
    std::uint32_t source = 0;
    ClipRef clip{};
    float value = 0.0f;
    Vec3 position{0.0f};
    Vec3 right{1.0f, 0.0f, 0.0f};
    std::string mixer{};
    std::string parameter{};
};

}  // namespace pk

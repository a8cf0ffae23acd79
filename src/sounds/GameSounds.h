#pragma once
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SampleBuffer.h"

namespace sounds {

// How one of the game's clips is made: every clip the game names is synthesised by this
// code (at build time, into the sound folder), so the sound matches its length in the
// scene data.
struct SoundRecipe {
    std::string name;
    double seconds;
    int rate;
    bool loops;  // made to join end to start without a click
};

// Every clip the game plays, by the name the game gives it.
const std::vector<SoundRecipe>& gameSounds();
// The clip the scenes put on their sources, as long as its sound; one shared clip per name.
// A name with no recipe is logged and gives a silent clip of no length.
pk::ClipRef gameClip(const std::string& name);
// The clip's sound; empty samples for a name with no recipe.
pk::SampleBuffer makeSound(const std::string& name);

// The engine loop's firing frequency at pitch 1, in Hz.
inline constexpr double kEngineHz = 60.0;
// The parking sensor's beep and tone, in Hz.
inline constexpr double kSensorHz = 2000.0;

}  // namespace sounds

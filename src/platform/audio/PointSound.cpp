/*
 * Checks the audio source on each update and destroys the object when that source is missing or
 * silent.
 */
#include "platform/audio/PointSound.h"

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"

namespace pk {

void PointSound::update() {
    auto* source = object().get<AudioSource>();
    if (!source || !source->isPlaying()) destroy(object());
}

}  // namespace pk

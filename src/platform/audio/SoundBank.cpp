/*
 * Reads a clip's WAVE file the first time it is asked for and hands out raw pointers to buffers
 * that the map owns.
 */
#include "platform/audio/SoundBank.h"

#include "platform/audio/WaveFile.h"
#include "platform/engine/Log.h"

namespace pk {

const SampleBuffer* SoundBank::find(const std::string& clipName) {
    if (auto it = sounds_.find(clipName); it != sounds_.end()) return it->second.get();
    const std::string path = folder_ + "/" + clipName + ".wav";
    std::string error;
    std::unique_ptr<SampleBuffer> sound;
    if (auto read = WaveFile::read(path, error))
        sound = std::make_unique<SampleBuffer>(std::move(*read));
    else
        Log::error("The sound of clip \"" + clipName + "\" (" + path + ") " + error + "; the clip plays silent");
    // A failed read is stored as null, so the next request returns at the lookup above without
    // touching the disk or logging again.
    return sounds_.emplace(clipName, std::move(sound)).first->second.get();
}

const SampleBuffer* SoundBank::add(const std::string& clipName, SampleBuffer sound) {
    auto& slot = sounds_[clipName];
    // An entry left null by a failed read doesn't return here and gets the new sound.
    if (slot) return slot.get();  // the audio thread may be reading the one there
    slot = std::make_unique<SampleBuffer>(std::move(sound));
    return slot.get();
}

}  // namespace pk

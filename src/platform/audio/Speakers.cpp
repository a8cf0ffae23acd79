#include "platform/audio/Speakers.h"

#include <SDL.h>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace pk {

namespace {
constexpr int kBufferFrames = 512;  // about 11 ms at 48 kHz
}

Speakers::Speakers(Engine& engine, const std::string& soundFolder) : engine_(engine), bank_(soundFolder) {}

std::unique_ptr<Speakers> Speakers::open(Engine& engine, const std::string& soundFolder) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::error(std::string("No sound device (") + SDL_GetError() + "); playing silent");
        return nullptr;
    }
    std::unique_ptr<Speakers> speakers(new Speakers(engine, soundFolder));
    SDL_AudioSpec want{};
    want.freq = VoiceMixer::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &Speakers::callback;
    want.userdata = speakers.get();
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts to what the device takes, so the mixer always sees 48 kHz stereo.
    speakers->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (speakers->device_ == 0) {
        Log::error(std::string("No sound device (") + SDL_GetError() + "); playing silent");
        // Kept, silent, so SDL's audio is shut down at the end: shutting it down waits out its
        // device-watching thread (about 100 ms), which the start cannot spare.
        return speakers;
    }
    engine.system<AudioSystem>().attach(&speakers->output_);
    SDL_PauseAudioDevice(speakers->device_, 0);
    Log::info(std::string("Sound on ") + SDL_GetCurrentAudioDriver() + " at " + std::to_string(got.freq) + " Hz");
    return speakers;
}

Speakers::~Speakers() {
    // The engine stops telling us first, then the callback stops, and only then do the
    // mixer and the sounds it reads go.
    if (device_) {
        engine_.system<AudioSystem>().attach(nullptr);
        SDL_CloseAudioDevice(device_);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Speakers::callback(void* self, std::uint8_t* stream, int bytes) {
    static_cast<Speakers*>(self)->output_.render(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

}  // namespace pk

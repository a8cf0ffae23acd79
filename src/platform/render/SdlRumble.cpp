/*
 * Opens the first haptic device that can rumble and gives Vibration a callback that plays pulses
 * on it. The device pointer is the shared state: install returns early while it is set and remove
 * clears it, which keeps each subsystem start paired with one quit. In the browser build both
 * functions do nothing.
 */
#include "platform/render/SdlRumble.h"

#include <SDL.h>

#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Vibration.h"

namespace pk {

#ifdef __EMSCRIPTEN__
// The browser's vibration call is the page's motor (set by its entry).
bool SdlRumble::install() { return false; }
void SdlRumble::remove() {}
#else
namespace {
SDL_Haptic* device = nullptr;
}

bool SdlRumble::install() {
    if (device) return true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        Log::info(std::string("No vibration: ") + SDL_GetError());
        return false;
    }
    for (int i = 0; i < SDL_NumHaptics() && !device; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
            device = h;
        else
            SDL_HapticClose(h);
    }
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
        return false;
    }
    Log::info("Vibration through the rumble of the first haptic device");
    Vibration::setMotor([](const Vibration::Pulse& p) {
        if (device) SDL_HapticRumblePlay(device, p.strength, static_cast<Uint32>(p.ms));
    });
    return true;
}

void SdlRumble::remove() {
    if (!device) return;
    // The motor is taken away before the device closes, so no later pulse is sent to a closed
    // handle.
    Vibration::setMotor({});
    SDL_HapticClose(device);
    device = nullptr;
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}
#endif

}  // namespace pk

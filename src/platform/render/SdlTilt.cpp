#include "platform/render/SdlTilt.h"

#include <SDL.h>

#include "platform/engine/Log.h"
#include "platform/input/Tilt.h"

namespace pk {

#ifdef __EMSCRIPTEN__
// The page reads the browser's device motion into Tilt itself.
bool SdlTilt::open() { return false; }
void SdlTilt::read() {}
void SdlTilt::close() {}
#else
namespace {
SDL_Sensor* sensor = nullptr;
SDL_GameController* controller = nullptr;
}  // namespace

bool SdlTilt::open() {
    if (sensor || controller) return true;
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        for (int i = 0; i < SDL_NumSensors() && !sensor; ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) sensor = SDL_SensorOpen(i);
        if (!sensor) SDL_QuitSubSystem(SDL_INIT_SENSOR);
    }
    if (!sensor && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        for (int i = 0; i < SDL_NumJoysticks() && !controller; ++i) {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* c = SDL_GameControllerOpen(i);
            if (c && SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL) &&
                SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE) == 0)
                controller = c;
            else if (c)
                SDL_GameControllerClose(c);
        }
        if (!controller) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    if (sensor || controller) Log::info(sensor ? "Tilt from the device's accelerometer" : "Tilt from a game controller's accelerometer");
    return sensor || controller;
}

void SdlTilt::read() {
    float g[3] = {0.0f, 0.0f, 0.0f};
    int got = -1;
    if (sensor) {
        SDL_SensorUpdate();
        got = SDL_SensorGetData(sensor, g, 3);
    } else if (controller) {
        got = SDL_GameControllerGetSensorData(controller, SDL_SENSOR_ACCEL, g, 3);
    }
    if (got != 0) return;
    // SDL reads the push against gravity (away from the earth) in the device's portrait axes
    // (x right, y up, z out of the screen). In landscape with its right side up the device's
    // x runs up the screen and its y to the left; with its left side up, the other way.
    const float side = SDL_GetDisplayOrientation(0) == SDL_ORIENTATION_LANDSCAPE_FLIPPED ? -1.0f : 1.0f;
    Tilt::setFromGravity(side * g[1], -side * g[0], -g[2]);
}

void SdlTilt::close() {
    if (sensor) SDL_SensorClose(sensor), SDL_QuitSubSystem(SDL_INIT_SENSOR);
    if (controller) SDL_GameControllerClose(controller), SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    sensor = nullptr;
    controller = nullptr;
}
#endif

}  // namespace pk

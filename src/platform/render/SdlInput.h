#pragma once
#include <string>

#include "platform/engine/Math.h"

union SDL_Event;

namespace pk {

class UiScreen;

// Turns SDL's events into the engine's input and the UI's fingers. The mouse is finger 0
// and the primary pointer; touches keep their ids. SDL's synthetic copies (touches made from
// the mouse, mouse events made from touches) are dropped so nothing counts twice.
class SdlInput {
public:
    // Sets SDL's mouse and touch hints (their defaults differ between desktop and phone).
    static void setHints();

    // What the window itself asks of the game loop.
    struct Notices {
        bool quit = false;
        bool background = false;  // minimised or hidden
        bool foreground = false;  // shown again
        bool resized = false;
    };

    // Handles every waiting event. `lifecycle`: minimising counts as going to the background
    // (off under automation, where only the driver says so).
    // `drawable` is the picture's size in pixels, `ratio` its pixels per window unit.
    Notices pump(Vec2 drawable, float ratio, UiScreen& screen, bool lifecycle);

    // SDL's key name as the game's input names it ("escape", "left", "a", "space").
    static std::string keyName(int sdlKeycode);

private:
    void handle(const SDL_Event& e, Vec2 drawable, float ratio, UiScreen& screen, bool lifecycle, Notices& notices);
    bool background_ = false;
};

}  // namespace pk

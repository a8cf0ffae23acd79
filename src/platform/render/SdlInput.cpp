/*
 * Empties SDL's event queue in one pass and routes each event by kind. Pointer events go to the UI
 * screen as numbered fingers placed in drawable pixels, key events set named keys in the engine's
 * Input, and quit, resize and visibility changes come back to the caller as flags. The one state
 * kept between passes is whether the window is in the background, which turns overlapping SDL
 * events into a single notice.
 */
#include "platform/render/SdlInput.h"

#include <SDL.h>

#include <cctype>

#include "platform/engine/Input.h"
#include "platform/ui/UiScreen.h"

namespace pk {

namespace {
// Touch ids from SDL are 64-bit finger ids; the UI's fingers are small ints above the mouse.
int fingerId(SDL_FingerID id) { return 1 + static_cast<int>(static_cast<unsigned long long>(id) % 1000000ull); }
}  // namespace

void SdlInput::setHints() {
    // Touches also move the mouse (so desktop code paths see them) but we drop those copies
    // below; the mouse never makes touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // With this hint Android's back button arrives as a key event, SDLK_AC_BACK, which keyName
    // reports as "escape".
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
}

std::string SdlInput::keyName(int code) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return "escape";
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        case SDLK_UP:
            return "up";
        case SDLK_DOWN:
            return "down";
        case SDLK_SPACE:
            return "space";
        case SDLK_RETURN:
            return "return";
        default:
            break;
    }
    // The range test comes first because std::isprint is undefined for values outside unsigned
    // char, and SDL's codes for non-character keys are far larger.
    if (code > 0 && code < 128 && std::isprint(code)) return std::string(1, static_cast<char>(std::tolower(code)));
    std::string name = SDL_GetKeyName(code);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The flags add up over the whole queue, so a minimise and a restore waiting together set both
// background and foreground, with no record of their order.
SdlInput::Notices SdlInput::pump(Vec2 drawable, float ratio, UiScreen& screen, bool lifecycle) {
    Notices notices;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, drawable, ratio, screen, lifecycle, notices);
    return notices;
}

void SdlInput::handle(const SDL_Event& e, Vec2 drawable, float ratio, UiScreen& screen, bool lifecycle,
                      Notices& notices) {
    switch (e.type) {
        case SDL_QUIT:
            notices.quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Other buttons are ignored, so finger 0 follows the left button alone.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // Mouse positions are in window units: at ratio 2, x 100 becomes pixel 200.
            if (e.type == SDL_MOUSEBUTTONDOWN)
                screen.down(0, Vec2(e.button.x, e.button.y) * ratio);
            else
                screen.up(0, Vec2(e.button.x, e.button.y) * ratio);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            screen.move(0, Vec2(e.motion.x, e.motion.y) * ratio);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // SDL gives touch positions as fractions of the window, so they scale by the picture's
            // size and not by `ratio`: 0.5 across 1920 pixels is 960.
            const Vec2 at(e.tfinger.x * drawable.x, e.tfinger.y * drawable.y);
            // Adding 1 keeps touches off the mouse's 0: finger ids 0 and 5 become 1 and 6.
            const int id = fingerId(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) screen.down(id, at);
            else if (e.type == SDL_FINGERMOTION) screen.move(id, at);
            else screen.up(id, at);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so a held key counts as one press.
            if (e.key.repeat) break;
            Input::setKey(keyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    notices.resized = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    // Minimised and hidden can both arrive for one change; the flag lets the first
                    // through. Fingers and keys are let go here because their releases may never
                    // reach a hidden window.
                    if (lifecycle && !background_) {
                        background_ = true;
                        notices.background = true;
                        screen.cancelAll();
                        Input::releaseAll();
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    // The flag also keeps the window's first showing from counting as a return.
                    if (lifecycle && background_) {
                        background_ = false;
                        notices.foreground = true;
                    }
                    break;
                default:
                    break;  // a mere loss of keyboard focus is not going to the background
            }
            break;
        // The app events share `background_` with the window events, so a system that sends both
        // still gives one notice.
        case SDL_APP_WILLENTERBACKGROUND:
            if (lifecycle && !background_) {
                background_ = true;
                notices.background = true;
            }
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (lifecycle && background_) {
                background_ = false;
                notices.foreground = true;
            }
            break;
        default:
            break;
    }
}

}  // namespace pk

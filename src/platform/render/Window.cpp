/*
 * Opens an SDL window with a GL context, loads the GL entry points through it, and reports sizes
 * in drawn pixels. Opening runs through nested fallbacks: multisampled then plain, and within each
 * attempt GL ES 3.0 then desktop GL 3.3 core. A failed step leaves its reason in error_ and
 * returns false up the chain, where the half-built window is torn down. The sample count is shared
 * state that each attempt overwrites, so after opening it tells what was obtained, not what was
 * asked for.
 */
#include "platform/render/Window.h"

#include <SDL.h>

#include "platform/engine/Log.h"
#include "platform/ui/ScreenDensity.h"
#include "platform/render/GlApi.h"

namespace pk {

Window::~Window() { close(); }

// Needs window_ to exist and samples_ to be set. The reset clears what an earlier attempt asked
// for, so each attribute wanted is set again here.
bool Window::makeContext(bool gles) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples_ > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples_);
    context_ = SDL_GL_CreateContext(window_);
    desktopGl_ = !gles;
    return context_ != nullptr;
}

// Needs a current context and loaded entry points, so it can only run after makeWindow succeeds. A
// null renderer string counts as hardware.
bool Window::softwareGl() {
    const auto* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    const std::string name = renderer ? renderer : "";
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
           name.find("SwiftShader") != std::string::npos;
}

// Replaces any window and context already held, so it can be called repeatedly with different
// sample counts. On failure it may leave a window without a usable context; open cleans that up.
bool Window::makeWindow(const std::string& title, int width, int height, int samples) {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    samples_ = samples;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        error_ = std::string("no window: ") + SDL_GetError();
        return false;
    }
    if (!makeContext(true)) {
        // Copied now because the second attempt can overwrite SDL's error text, and the message
        // reports both.
        const std::string esError = SDL_GetError();
        if (!makeContext(false)) {
            error_ = "no GL ES 3.0 context (" + esError + ") nor GL 3.3 (" + SDL_GetError() + ")";
            return false;
        }
    }
    // Made current before loading, since on some platforms entry points can only be looked up with
    // a current context.
    SDL_GL_MakeCurrent(window_, context_);
    const char* missing = nullptr;
    if (!gl.load(&SDL_GL_GetProcAddress, &missing)) {
        error_ = std::string("the GL driver lacks ") + (missing ? missing : "an entry point");
        return false;
    }
    return true;
}

bool Window::open(const std::string& title, int width, int height, bool vsync) {
    close();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error_ = std::string("no video: ") + SDL_GetError();
            return false;
        }
        ownsVideo_ = true;
    }
    // The attributes must be set before the window for some drivers (EGL picks its config then).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // Multisampled edges where the device has them; without, the same window unsmoothed.
    // Software GL has them but pays several times the frame for them, so it draws without.
    const int wanted = samples_;
    // The retry relies on the local copy, as the first attempt has already written samples_.
    bool made = makeWindow(title, width, height, wanted) || (wanted > 0 && makeWindow(title, width, height, 0));
    if (made && samples_ > 0 && softwareGl()) made = makeWindow(title, width, height, 0);
    if (!made) {
        // Leaves error_ alone, so the caller can still read the reason.
        close();
        return false;
    }
    // Adaptive vsync where offered, else plain vsync; a driver with neither runs unsynced.
    if (vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!vsync) SDL_GL_SetSwapInterval(0);
    Log::info(std::string("Window open: ") + SDL_GetCurrentVideoDriver() + ", " +
              reinterpret_cast<const char*>(gl.GetString(GL_VERSION)) + ", " +
              reinterpret_cast<const char*>(gl.GetString(GL_RENDERER)) + ", " +
              (samples_ > 0 ? std::to_string(samples_) + " samples a pixel" : "no multisampling"));
    noteDensity();
    return true;
}

void Window::noteDensity() {
    // In drawn pixels (a high-density window draws more pixels than its size says); a driver
    // that cannot tell leaves the density unknown.
    float dpi = 0.0f;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &dpi, nullptr, nullptr) != 0 || dpi <= 0.0f) return;
    int w = 0, h = 0, drawnW = 0, drawnH = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &drawnW, &drawnH);
    // Dots per inch over 25.4 gives pixels per millimetre: 96 dpi with 2560 pixels drawn across a
    // 1280-unit window gives 3.78 * 2, about 7.56.
    ScreenDensity::setEstimate(dpi / 25.4f * (w > 0 && drawnW > 0 ? float(drawnW) / float(w) : 1.0f));
}

// Safe to repeat, since each handle is nulled once freed. The context goes before its window, and
// the video subsystem is shut down only if open started it.
void Window::close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
}

Vec2 Window::drawableSize() const {
    if (!window_) return Vec2(0.0f);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return Vec2(static_cast<float>(w), static_cast<float>(h));
}

// 2880 drawn pixels across 1920 window units give 1.5; with no window or a zero width it answers
// 1, so callers can scale by it unchecked.
float Window::pixelRatio() const {
    if (!window_) return 1.0f;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w > 0 ? drawableSize().x / static_cast<float>(w) : 1.0f;
}

void Window::present() {
    if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace pk

#pragma once
#include <string>

#include "platform/engine/Math.h"

struct SDL_Window;

namespace pk {

// The game's window and its GL context: GL ES 3.0 where the driver has it, else desktop
// GL 3.3 core. Owns SDL's video part for its lifetime.
class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens a `width` x `height` window (pixels before any display scaling). False, with the
    // reason in error(), when no window or no GL context can be made.
    bool open(const std::string& title, int width, int height, bool vsync);
    // Samples a pixel for smooth edges asked of the next open (0: none); open falls back to
    // none where the device has no multisampling, and then answers 0 here.
    void setSamples(int samples) { samples_ = samples < 0 ? 0 : samples; }
    int samples() const { return samples_; }
    void close();
    bool isOpen() const { return window_ != nullptr; }
    const std::string& error() const { return error_; }

    // The drawn picture's size in pixels (the window's size times its pixel ratio).
    Vec2 drawableSize() const;
    // Screen pixels per window unit (mouse and touch positions come in window units).
    float pixelRatio() const;
    bool desktopGl() const { return desktopGl_; }
    void present();

    SDL_Window* handle() const { return window_; }

private:
    // The display's density for the layout's sizes in millimetres (ScreenDensity's estimate).
    void noteDensity();
    bool makeContext(bool gles);
    // A window and context with `samples` a pixel (0: none), the GL functions loaded.
    bool makeWindow(const std::string& title, int width, int height, int samples);
    // Whether the context draws on the CPU (Mesa's llvmpipe, softpipe, SwiftShader).
    static bool softwareGl();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool desktopGl_ = false;
    bool ownsVideo_ = false;
    int samples_ = 4;
    std::string error_;
};

}  // namespace pk

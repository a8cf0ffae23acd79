#include "platform/render/Renderer.h"

#include <stb_image_write.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/render/GlApi.h"
#include "platform/render/Window.h"
#include "platform/render/WorldPass.h"
#include "platform/ui/UiScreen.h"

namespace pk {

namespace {
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::prepare() {
    if (font_.valid()) return;
#ifdef __EMSCRIPTEN__
    // No threads in the browser build: the font is made when attach asks for it.
    constexpr auto policy = std::launch::deferred;
#else
    constexpr auto policy = std::launch::async;
#endif
    font_ = std::async(policy, [] {
        FontAtlas font;
        font.load(kFont);
        return font;
    });
}

bool Renderer::attach(Window& window, UiScreen& screen) {
    prepare();
    window_ = &window;
    screen_ = &screen;
    world_ = std::make_unique<WorldPass>();
    if (!ui_.init(window.desktopGl(), font_.get()) || !world_->init(window.desktopGl())) {
        window_ = nullptr;
        return false;
    }
    return true;
}

void Renderer::run(double dt) {
    if (!window_ || !drawEveryFrame_) return;
    const bool changed = collect();
    sinceDrawn_ += dt;
    // An unchanged screen is not drawn again, save once a second in case the picture shown
    // was lost (a window uncovered); start-up's pieces are drawn frame by frame.
    if (!changed && shownOne_ && warm_ && sinceDrawn_ < kRedrawAfterSeconds) return;
    submit();
    present();
}

bool Renderer::collect() {
    Engine& engine = Engine::current();
    const Vec2 size = window_->drawableSize();
    UiScreen& screen = *screen_;
    screen.setScreen(size);
    const bool world = world_->collect(engine, size);
    ui_.begin(size);
    painter_.paint(ui_, screen.layout(), screen.pressed(), screen.openDropdown());
    ui_.end();
    return world || !ui_.sameAsDrawn();
}

void Renderer::submit() {
    const Vec2 size = window_->drawableSize();
    gl.Viewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    stats_ = FrameStats{};
    world_->submit(size);
    // From the splash's second frame on, one piece of the world's start-up a frame.
    if (shownOne_ && !warm_) warm_ = world_->warmUp(size);
    stats_.drawCalls = world_->drawCalls();
    stats_.objects = world_->objects();

    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ui_.submit();
    gl.Disable(GL_BLEND);
    stats_.uiDrawCalls = ui_.drawCalls();
    stats_.drawCalls += ui_.drawCalls();
    sinceDrawn_ = 0.0;
    ++framesDrawn_;
}

void Renderer::render() {
    if (!window_) return;
    collect();
    submit();
}

void Renderer::present() {
    if (!window_) return;
    window_->present();
    if (!shownOne_) {
        shownOne_ = true;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Application::launched());
        Log::info("Renderer: first frame shown " + std::to_string(ms.count()) + " ms after start");
    }
}

bool Renderer::screenshot(const std::string& path, std::string& error) {
    if (!window_) {
        error = "no window (the game runs headless)";
        return false;
    }
    render();
    const Vec2 size = window_->drawableSize();
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    present();
    // GL rows run bottom up; a picture file's top down. The frame is opaque.
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(&pixels[static_cast<std::size_t>(h - 1 - y) * w * 4], w * 4, &flipped[static_cast<std::size_t>(y) * w * 4]);
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    if (!stbi_write_png(path.c_str(), w, h, 4, flipped.data(), w * 4)) {
        error = "could not write \"" + path + "\"";
        return false;
    }
    return true;
}

}  // namespace pk

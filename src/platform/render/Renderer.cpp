#include "platform/render/Renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/render/GlApi.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/ShaderLibrary.h"
#include "platform/render/Window.h"
#include "platform/render/WorldPass.h"
#include "platform/ui/UiScreen.h"

namespace pk {

namespace {
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The world's pixels at `scale` of the screen's.
Vec2 drawnSize(Vec2 size, float scale) { return glm::max(glm::floor(size * scale + 0.5f), Vec2(1.0f)); }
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
    // The task builds its own FontAtlas and hands it over as the result, so it shares no state
    // with the renderer while it runs.
    font_ = std::async(policy, [] {
        FontAtlas font;
        font.load(kFont);
        return font;
    });
}

bool Renderer::attach(Window& window, UiScreen& screen) {
    prepare();
    // Before anything is made, so every texture's shape is known to it.
    watch_.install();
    window_ = &window;
    screen_ = &screen;
    world_ = std::make_unique<WorldPass>();
    if (!ui_.init(window.desktopGl(), font_.get()) || !world_->init(window.desktopGl())) {
        window_ = nullptr;
        return false;
    }
    target_.init(window.desktopGl());  // without it the world is drawn at full resolution
    return true;
}

void Renderer::run(double dt) {
    ++runsSinceShown_;
    if (!window_ || !drawEveryFrame_) return;
    const bool changed = collect();
    sinceDrawn_ += dt;
    // An unchanged screen is not drawn again, save once a second in case the picture shown
    // was lost (a window uncovered); start-up's pieces are drawn frame by frame.
    // The first launch's measurement draws its frames back to back too.
    const bool measuring = warm_ && RenderQuality::measurementWanted();
    if (!changed && shownOne_ && warm_ && !measuring && sinceDrawn_ < kRedrawAfterSeconds) return;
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
    scale_ = target_.usable() ? dynamic_.scale(size, RenderQuality::current()) : 1.0f;
    return world || !ui_.sameAsDrawn() || scale_ != drawnScale_;
}

void Renderer::submit() {
    const Vec2 size = window_->drawableSize();
    const bool measuring = warm_ && RenderQuality::measurementWanted() && world_->objects() > 0;
    const auto begin = std::chrono::steady_clock::now();
    stats_ = FrameStats{};
    const bool scaled = drawWorld(size, scale_, false);
    drawnScale_ = scale_;
    stats_.scale = scaled ? scale_ : 1.0f;
    if (scaled) stats_.drawCalls = 1;
    stats_.drawCalls += world_->drawCalls();
    stats_.objects = world_->objects();

    drawUi();
    stats_.uiDrawCalls = ui_.drawCalls();
    stats_.drawCalls += ui_.drawCalls();
    sinceDrawn_ = 0.0;
    ++framesDrawn_;
    if (measuring) {
        gl.Finish();
        const Vec2 drawn = drawnSize(size, scale_);
        measure(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), drawn.x * drawn.y);
    }
}

bool Renderer::drawWorld(Vec2 size, float scale, bool warming) {
    // Below full scale the world goes into the smaller target and is scaled up over the
    // screen; the interface is drawn over it at the screen's own resolution.
    const Vec2 drawn = drawnSize(size, scale);
    const bool scaled = scale < 1.0f && target_.begin(drawn);
    if (scaled) world_->setTarget(target_.framebuffer());
    else gl.Viewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    const Vec2 world = scaled ? drawn : size;
    if (warming) world_->warmUp(size, world);
    else world_->submit(size, world);
    if (scaled) {
        world_->setTarget(0);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        target_.scaleUp(size);
    }
    return scaled;
}

void Renderer::drawUi() {
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ui_.submit();
    gl.Disable(GL_BLEND);
}

void Renderer::warmUp() {
    const Vec2 size = window_->drawableSize();
    // Only what the warm-up itself draws counts as warmed, whatever scene came first.
    watch_.forget();
    // The frame once more into the back buffer just shown (the next frame clears it): the
    // interface, then the world into the middle pixel only, at full scale and through the
    // smaller target the dynamic scale may switch to, so no later frame meets a program in a
    // state it was not drawn in here.
    drawUi();
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(static_cast<GLint>(size.x * 0.5f), static_cast<GLint>(size.y * 0.5f), 1, 1);
    drawWorld(size, 1.0f, true);
    if (target_.usable()) drawWorld(size, 0.5f, true);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Disable(GL_SCISSOR_TEST);
    warm_ = true;
    for (const auto& [id, name] : ShaderLibrary::programs())
        if (!watch_.saw(name)) Log::error("Renderer: the start-up's warm-up did not draw the program " + name);
    const auto warmed = watch_.takeNew();
    Log::info("Renderer: the start-up drew " + std::to_string(ShaderLibrary::programs().size()) + " programs in " +
              std::to_string(warmed.size()) + " states");
}

void Renderer::measure(double seconds, float worldPixels) {
    constexpr std::size_t kFrames = 20;
    measured_.push_back(seconds * 1e3 / (double(worldPixels) * 1e-6));
    if (measured_.size() < kFrames) return;
    std::nth_element(measured_.begin(), measured_.begin() + kFrames / 2, measured_.end());
    const double msPerMegapixel = measured_[kFrames / 2];
    measured_.clear();
    RenderQuality::setMeasurementWanted(false);
    const QualityChoice picked = RenderQuality::pick(msPerMegapixel, window_->drawableSize());
    RenderQuality::set(picked);
    char line[160];
    std::snprintf(line, sizeof line, "Renderer: a megapixel of world takes %.1f ms; quality %s at %d%%, dynamic", msPerMegapixel,
                  RenderQuality::name(picked.preset), static_cast<int>(std::lround(picked.renderScale * 100.0f)));
    Log::info(line);
}

void Renderer::render() {
    if (!window_) return;
    collect();
    submit();
}

void Renderer::present() {
    if (!window_) return;
    window_->present();
    const auto now = std::chrono::steady_clock::now();
    // Timed from the end of the start-up's warming: its frames stall on shader builds.
    if (warm_ && runsSinceShown_ <= 1 && lastShown_ != std::chrono::steady_clock::time_point{})
        dynamic_.frameTook(std::chrono::duration<double>(now - lastShown_).count());
    runsSinceShown_ = 0;
    if (!shownOne_) {
        shownOne_ = true;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - Application::launched());
        Log::info("Renderer: first frame shown " + std::to_string(ms.count()) + " ms after start");
    }
    // Right after the first frame is shown, on a screen that stands still: every program built
    // and drawn once in each state a frame draws it in.
    if (!warm_) warmUp();
    for (const DrawVariant& v : watch_.takeNew())
        Log::info("Renderer: " + v.describe() + " first drawn after the start-up's warm-up");
    lastShown_ = std::chrono::steady_clock::now();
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
    // Must come before present(), since the back buffer's contents are not guaranteed after a
    // swap.
    gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    present();
    // GL rows run bottom up; a picture file's top down. The frame is opaque.
    std::vector<unsigned char> flipped(pixels.size());
    // With h = 3, output row 0 comes from GL row 2, and row 2 from row 0.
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

#pragma once
#include <cstdint>
#include <future>
#include <memory>
#include <chrono>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/DrawWatch.h"
#include "platform/render/DynamicScale.h"
#include "platform/render/ScaledTarget.h"
#include "platform/render/UiPainter.h"
#include "platform/render/UiPass.h"

namespace pk {

class UiScreen;
class Window;
class WorldPass;

// What one drawn frame cost.
struct FrameStats {
    int drawCalls = 0;
    int uiDrawCalls = 0;
    int objects = 0;
    float scale = 1.0f;  // the share of the screen's resolution the world was drawn at
};

// Draws the frame in the draw phase: the 3D world, then the UI over it. Reads the scene
// and keeps its own GPU copies; game code never sees GL.
class Renderer : public EngineSystem {
public:
    Renderer();
    ~Renderer() override;

    // Starts rasterising the font on another thread, so it overlaps the window's opening;
    // attach waits for it (and starts it itself when nobody did).
    void prepare();
    // Makes the GPU side for `window` (open, its context current). False (logged) when the
    // interface's shader does not build; the world's are built and drawn once in every state
    // right after the first frame is shown (warmUp).
    bool attach(Window& window, UiScreen& screen);
    bool attached() const { return window_ != nullptr; }
    // Real time: every frame that shows something new is drawn and shown (an unchanged
    // screen at most once a second). Automation: only when asked.
    void setDrawEveryFrame(bool every) { drawEveryFrame_ = every; }
    // The icons the UI's pictures name (none until given: pictures then draw as plain boxes).
    void setIcons(IconSet icons) { painter_.setIcons(std::move(icons)); }
    static constexpr double kRedrawAfterSeconds = 1.0;

    void run(double dt) override;
    // Lays out and draws the frame into the back buffer (not shown yet), changed or not.
    void render();
    // Shows the drawn frame.
    void present();
    // Draws a frame and writes it as a PNG; false with the reason in `error`.
    bool screenshot(const std::string& path, std::string& error);

    const FrameStats& lastFrame() const { return stats_; }
    // Frames drawn so far (an unchanged screen is not drawn again in real time).
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    // The share of the screen's resolution the world is drawn at (RenderQuality's choice).
    const DynamicScale& dynamicScale() const { return dynamic_; }
    // The states each program has been drawn in, in the order first drawn.
    const DrawWatch& drawWatch() const { return watch_; }

private:
    // The frame worked out without GL (layout, painting, the world's shapes); true when it
    // differs from the frame drawn last.
    bool collect();
    void submit();
    // The world at `scale` of the screen (into the smaller target, then scaled up, below
    // full scale): the frame's, or the warm-up's shapes; true when scaled.
    bool drawWorld(Vec2 size, float scale, bool warming);
    void drawUi();
    void warmUp();
    // The first launch's measurement (RenderQuality::measurementWanted): frames with a
    // world timed to the end of their rasterisation, then the quality picked from them.
    void measure(double seconds, float worldPixels);

    Window* window_ = nullptr;
    UiScreen* screen_ = nullptr;
    std::future<FontAtlas> font_;
    UiPass ui_;
    UiPainter painter_;
    std::unique_ptr<WorldPass> world_;
    bool drawEveryFrame_ = true;
    bool shownOne_ = false;  // the first frame shown is logged with its time since start
    bool warm_ = false;      // the world's shaders built and drawn once (see warmUp)
    DrawWatch watch_;        // the states each program is drawn in, logged when new after warmUp
    FrameStats stats_;
    double sinceDrawn_ = 0.0;  // unscaled seconds
    std::uint64_t framesDrawn_ = 0;
    ScaledTarget target_;
    DynamicScale dynamic_;
    float scale_ = 1.0f, drawnScale_ = 0.0f;
    int runsSinceShown_ = 0;  // engine frames since one was shown: only back-to-back frames time the frame rate
    std::chrono::steady_clock::time_point lastShown_{};
    std::vector<double> measured_;  // ms a megapixel of world, per frame measured
};

}  // namespace pk

// The renderer on software GL (SDL's offscreen driver on Mesa): the CPU time to lay out and
// submit one frame and its draw calls, for level 3 with 40 traffic cars, level 30, the city
// and the menu, and the whole frame of the city at 1280x720 and 2520x1080 with the
// rasterisation waited for. Checked: each frame timed drew something, of the level being
// played (never paused or decided) or of the menu. After the runs a summary prints each
// figure beside the bound it is held to.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/StoredSettings.h"
#include "platform/render/GlApi.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/Renderer.h"
#include "platform/render/StaticOcclusion.h"
#include "platform/render/Window.h"
#include "platform/render/WorldPass.h"
#include "platform/ui/UiScreen.h"
#include "platform/vehicle/Vehicle.h"
#include "scenes/BuildList.h"
#include "scenes/LevelAssembly.h"
#include "BusyLevel.h"
#include "scenes/LevelFile.h"
#include "scenes/ScreenFiles.h"

namespace {

// The scenes timed: level 3 with 40 traffic cars beside it (a scene of its own), level 30, the
// city and the menu, each by its build list name.
constexpr const char* kBusy = "Bench";
constexpr const char* kLevel30 = "Level30";
constexpr const char* kCity = "Mycity";
constexpr const char* kMenu = "MainMenu";

// Figures kept for the summary after the runs, by name.
std::map<std::string, double>& figures() {
    static std::map<std::string, double> kept;
    return kept;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// One game with a window, its renderer drawing only when the benchmark asks.
struct Drawn {
    pk::StoredSettings memory{""};
    std::unique_ptr<pk::Engine> engine;
    pk::UiScreen screen;
    pk::Window window;
    pk::Renderer* renderer = nullptr;
    // The level's own start: the camera looks up its course (the car reaches nothing in the
    // seconds it drives here).
    scenes::LevelDescription level = bench::busyLevel(false);
    std::string scene;

    // The engine, the window and the renderer, no scene loaded yet; in real time every frame
    // that changed is drawn (as the game plays), else only when the benchmark asks.
    bool start(bool realTime = false, int width = 1280, int height = 720) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
        pk::StoredSettings::setCurrent(&memory);
        pk::RenderQuality::set(pk::QualityChoice{});  // as under the driver: medium, fixed at 100%
        engine = std::make_unique<pk::Engine>();
        scenes::registerBuildList(*engine);
        engine->addScene(kBusy, [this](pk::Scene&) { scenes::buildLevel(level); });
        if (!window.open("bench", width, height, false)) return false;
        renderer = &engine->install(std::make_unique<pk::Renderer>(), pk::Phase::draw);
        // The game's icons, as the game loads them: without them the screens timed draw less.
        renderer->setIcons(pk::IconSet::load(scenes::iconsPath()));
        if (!renderer->attach(window, screen)) return false;
        screen.setScreen(window.drawableSize());
        renderer->setDrawEveryFrame(realTime);
        return true;
    }
    bool open(const char* name, int width = 1280, int height = 720) {
        if (!start(false, width, height)) return false;
        scene = name;
        if (scene != kMenu) scenes::makeLongLivedServices();
        engine->loadSceneNow(engine->buildIndexOf(scene));
        // Long enough for the traffic to be out on its loops.
        for (int i = 0; i < 240; ++i) step();
        return true;
    }
    // One frame of play, not drawn: the car driven on, the traffic moving, so each frame
    // drawn shows something new (the sun's map drawn again, as in play).
    void step() {
        if (auto car = pk::Vehicle::active()) car->throttle = 0.3f;
        engine->frame(1.0 / 60.0);
        watch.frame();
    }
    // What the frames showed: something drawn, and the scene as claimed.
    void check(benchmark::State& state, long framesDrawn, long framesEmpty) {
        state.counters["frames_without_draws"] = double(framesEmpty);
        bench::require(state, engine->activeSceneName() == scene, "the scene on is " + scene);
        if (scene != kMenu) {
            watch.report(state);
            bench::require(state, watch.pausedFrames == 0 && watch.overFrames == 0, "paused_frames=0, level_over_frames=0");
        }
        bench::require(state, framesDrawn > 0 && framesEmpty == 0, "frames_without_draws=0");
    }
    bench::LevelWatch watch;
    ~Drawn() {
        engine.reset();
        pk::RenderQuality::set(pk::QualityChoice{});
        pk::StoredSettings::setCurrent(nullptr);
    }
};

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The CPU the game's own thread spends laying out and submitting a frame, the GL driver's
// share on that thread included. Software GL rasterises on worker threads (some of it
// while the frame is still being submitted), so the process's CPU time would count the
// rasterisation too: the game thread's clock is read instead, and the frame is finished
// outside the timing.
void submit(benchmark::State& state, const char* scene) {
    Drawn game;
    if (!game.open(scene)) {
        state.SkipWithError("no window with GL (needs Mesa's EGL)");
        return;
    }
    long drawn = 0, empty = 0;
    for (auto _ : state) {
        game.step();
        const double start = threadSeconds();
        game.renderer->render();
        state.SetIterationTime(threadSeconds() - start);
        pk::gl.Finish();  // the rasterisation is not the submission's cost
        game.renderer->present();
        (game.renderer->lastFrame().drawCalls > 0 ? drawn : empty)++;
    }
    game.check(state, drawn, empty);
    state.counters["draw_calls"] = game.renderer->lastFrame().drawCalls;
    state.counters["ui_draw_calls"] = game.renderer->lastFrame().uiDrawCalls;
    state.counters["objects"] = game.renderer->lastFrame().objects;
}

void BM_RendererSubmitLevel3With40Traffic(benchmark::State& state) { submit(state, kBusy); }
void BM_RendererSubmitMenu(benchmark::State& state) { submit(state, kMenu); }

// Every GL call counted and answered by a stub: what the game itself spends to lay out and
// submit a frame, with no driver behind it (a phone's GPU driver queues the calls; software
// GL shades the corners on the calling thread, which the benchmarks above include).
std::uint64_t glCalls = 0;
template <typename F>
struct Stub;
template <typename R, typename... A>
struct Stub<R(GL_APIENTRY*)(A...)> {
    static R GL_APIENTRY call(A...) {
        ++glCalls;
        return R();
    }
};

void submitCounted(benchmark::State& state, const char* scene) {
    Drawn game;
    if (!game.open(scene)) {
        state.SkipWithError("no window with GL (needs Mesa's EGL)");
        return;
    }
    game.renderer->render();  // shapes and buffers made on the real driver first
    const pk::GlApi real = pk::gl;
#define PK_GL_STUB(name, upper) pk::gl.name = &Stub<PFNGL##upper##PROC>::call;
    PK_GL_FUNCTIONS(PK_GL_STUB)
#undef PK_GL_STUB
    std::uint64_t calls = 0;
    long drawn = 0, empty = 0;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        game.step();
        state.ResumeTiming();
        glCalls = 0;
        const double start = threadSeconds();
        game.renderer->render();
        times.push_back(threadSeconds() - start);
        calls = glCalls;
        (game.renderer->lastFrame().drawCalls > 0 ? drawn : empty)++;
    }
    pk::gl = real;
    game.check(state, drawn, empty);
    state.counters["gl_calls"] = static_cast<double>(calls);
    state.counters["draw_calls"] = game.renderer->lastFrame().drawCalls;
    figures()[std::string("submit ") + scene + " ms"] = median(times) * 1e3;
    figures()[std::string("draw calls ") + scene] = game.renderer->lastFrame().drawCalls;
}
void BM_RendererSubmitLevel3With40TrafficNoDriver(benchmark::State& state) { submitCounted(state, kBusy); }
void BM_RendererSubmitLevel30NoDriver(benchmark::State& state) { submitCounted(state, kLevel30); }
void BM_RendererSubmitCityNoDriver(benchmark::State& state) { submitCounted(state, kCity); }
void BM_RendererSubmitMenuNoDriver(benchmark::State& state) { submitCounted(state, kMenu); }

enum class Scaling { Dynamic, FixedHigh };

// One game drawing whole frames at a size, each a frame of play drawn, shown and waited for,
// on the medium preset with the dynamic scale on (as a player's game starts) or on the high
// preset at a fixed 100% (the floor it is set against).
struct WholeFrames {
    Drawn game;
    int width = 0;

    bool open(const char* scene, int w, int h, Scaling scaling) {
        width = w;
        if (!game.open(scene, w, h)) return false;
        pk::RenderQuality::set(scaling == Scaling::Dynamic ? pk::QualityChoice{pk::QualityPreset::Medium, 1.0f, true}
                                                           : pk::QualityChoice{pk::QualityPreset::High, 1.0f, false});
        return true;
    }
    // One frame; its milliseconds.
    double frame() {
        const auto begin = std::chrono::steady_clock::now();
        game.step();
        game.renderer->render();
        pk::gl.Finish();
        game.renderer->present();
        (game.renderer->lastFrame().drawCalls > 0 ? drawn : empty)++;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    }
    float share() const { return game.renderer->dynamicScale().budgetShare(); }
    // Frames until the dynamic scale has held its share for a second of them (at least 90
    // frames, at most 600): on a loaded machine it takes a few steps to find its share.
    void settle() {
        double held = 0.0;
        float last = share();
        for (int i = 0; i < 600 && (i < 90 || held < 1000.0); ++i) {
            const double ms = frame();
            held = share() == last ? held + ms : 0.0;
            last = share();
        }
        drawn = empty = 0;
    }
    // Timed frames: their median, with the share's steps among them counted.
    double timed(int frames, std::vector<double>& times) {
        float last = share();
        for (int i = 0; i < frames; ++i) {
            times.push_back(frame());
            if (share() != last) ++steps, last = share();
            if (std::getenv("PARKLINE_BENCH_FRAMES"))
                std::fprintf(stderr, "%d wide: %.1f ms, share %.3f\n", width, times.back(), static_cast<double>(share()));
        }
        return median(times);
    }
    // What the frames showed, as Drawn::check, and the window's width.
    bool check(benchmark::State& state) {
        game.check(state, drawn, empty);
        return bench::require(state, static_cast<int>(game.window.drawableSize().x) == width,
                              "the window is " + std::to_string(width) + " wide");
    }
    long drawn = 0, empty = 0;
    int steps = 0;
};

// The frames before the timed ones let a dynamic scale settle. The median frame goes to the
// summary.
void wholeFrame(benchmark::State& state, const char* scene, int width, int height, Scaling scaling) {
    WholeFrames run;
    if (!run.open(scene, width, height, scaling)) {
        state.SkipWithError("no window with GL (needs Mesa's EGL)");
        return;
    }
    run.settle();
    std::vector<double> times;
    for (auto _ : state) {
        times.push_back(run.frame());
        if (std::getenv("PARKLINE_BENCH_FRAMES")) std::fprintf(stderr, "%d wide: %.1f ms, share %.3f\n", width, times.back(), static_cast<double>(run.share()));
    }
    run.check(state);
    const double ms = median(times);
    state.counters["draw_calls"] = run.game.renderer->lastFrame().drawCalls;
    state.counters["median_frame_ms"] = ms;
    state.counters["world_scale"] = run.game.renderer->lastFrame().scale;
    state.counters["budget_share"] = run.share();
    const std::string key = std::string(scene) + " " + std::to_string(width) + "x" + std::to_string(height) +
                            (scaling == Scaling::Dynamic ? " dynamic" : " high at 100%");
    figures()["frame " + key + " ms"] = ms;
}

// The dynamic scale's ratio so that the machine's load drifting between two runs does not
// decide it: five pairs of runs of the city, 1280x720 and then 2520x1080, each settled and
// then 120 frames timed; each pair's ratio of medians, and their median to the summary.
// Checked as each run: frames of play drawn; the share's steps among the timed frames counted.
void BM_WholeFrameCityDynamicRatio(benchmark::State& state) {
    std::vector<double> ratios, small, large;
    int steps = 0;
    float shares[2] = {0.0f, 0.0f};
    for (auto _ : state) {
        for (int pair = 0; pair < 5; ++pair) {
            double ms[2] = {0.0, 0.0};
            for (int k = 0; k < 2; ++k) {
                WholeFrames run;
                if (!run.open(kCity, k == 0 ? 1280 : 2520, k == 0 ? 720 : 1080, Scaling::Dynamic)) {
                    state.SkipWithError("no window with GL (needs Mesa's EGL)");
                    return;
                }
                run.settle();
                std::vector<double> times;
                ms[k] = run.timed(120, times);
                if (!run.check(state)) return;
                steps += run.steps;
                shares[k] = run.share();
            }
            small.push_back(ms[0]);
            large.push_back(ms[1]);
            ratios.push_back(ms[1] / ms[0]);
        }
    }
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_lowest"] = *low;
    state.counters["ratio_highest"] = *high;
    state.counters["median_frame_ms_1280x720"] = median(small);
    state.counters["median_frame_ms_2520x1080"] = median(large);
    state.counters["last_share_1280x720"] = shares[0];
    state.counters["last_share_2520x1080"] = shares[1];
    state.counters["share_steps_timed"] = steps;
    figures()["city dynamic ratio, 5 pairs"] = median(ratios);
}

void BM_WholeFrameLevel3At1280x720(benchmark::State& state) { wholeFrame(state, kBusy, 1280, 720, Scaling::Dynamic); }
void BM_WholeFrameCityAt1280x720(benchmark::State& state) { wholeFrame(state, kCity, 1280, 720, Scaling::Dynamic); }
void BM_WholeFrameCityAt2520x1080(benchmark::State& state) { wholeFrame(state, kCity, 2520, 1080, Scaling::Dynamic); }
void BM_WholeFrameCityAt1280x720HighFixed(benchmark::State& state) {
    wholeFrame(state, kCity, 1280, 720, Scaling::FixedHigh);
}
void BM_WholeFrameCityAt2520x1080HighFixed(benchmark::State& state) {
    wholeFrame(state, kCity, 2520, 1080, Scaling::FixedHigh);
}

// The game as a player starts it, on software GL with no shader cache: the splash (2 s), the
// menu (1 s), then the first level's first 3 s, each frame drawn, shown and waited for. The
// worst frame after the splash's first (which the start-up's warm-up follows) is held to
// 50 ms: shader builds and first draws are what stall here. The worst frame of each phase and
// the median frame (how loaded the machine was) beside it, and the program states first drawn
// after the warm-up (none, when it covers them all). Checked: the splash and the menu's first
// frame drew, every level frame drew and the level ran (not paused, not decided) with its world. PARKLINE_BENCH_FRAMES=1 lists every
// frame over 20 ms on standard error with the states first drawn in it.
void BM_WorstFrameFromTheSplashIntoLevel1At1280x720(benchmark::State& state) {
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    const bool list = std::getenv("PARKLINE_BENCH_FRAMES") != nullptr;
    struct Phase {
        const char* name;
        double worst = 0.0;
        long drawn = 0;
    };
    Phase splash{"splash"}, menuFirst{"menu's first frame"}, menu{"menu"}, level{"level"};
    double first = 0.0;
    std::vector<double> frames;
    std::size_t late = 0;
    std::string lateStates, worstWhere;
    for (auto _ : state) {
        Drawn game;
        if (!game.start(true)) {
            state.SkipWithError("no window with GL (needs Mesa's EGL)");
            return;
        }
        frames.clear();
        std::size_t warmed = 0;
        auto play = [&](const char* stage, double seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
                const std::size_t statesBefore = game.renderer->drawWatch().seen().size();
                const std::uint64_t drawnBefore = game.renderer->framesDrawn();
                const auto begin = std::chrono::steady_clock::now();
                game.engine->frame(1.0 / 60.0);
                pk::gl.Finish();
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
                if (std::string(stage) == "level") game.watch.frame();
                const auto& seen = game.renderer->drawWatch().seen();
                if (game.engine->framesRun() == 1) {  // the splash's first, and the warm-up after it
                    first = ms;
                    warmed = seen.size();
                    continue;
                }
                std::string fresh;
                for (std::size_t k = statesBefore; k < seen.size(); ++k) fresh += (fresh.empty() ? "" : "; ") + seen[k].describe();
                if (list && ms > 20.0)
                    std::fprintf(stderr, "%s frame %d: %.1f ms%s%s\n", stage, i, ms, fresh.empty() ? "" : ", first drawn: ", fresh.c_str());
                Phase& phase = std::string(stage) == "splash" ? splash : std::string(stage) == "level" ? level : i == 0 ? menuFirst : menu;
                phase.worst = std::max(phase.worst, ms);
                phase.drawn += game.renderer->framesDrawn() > drawnBefore ? 1 : 0;
                frames.push_back(ms);
                if (ms >= *std::max_element(frames.begin(), frames.end())) worstWhere = std::string(stage) + " frame " + std::to_string(i);
            }
        };
        game.engine->loadSceneNow(0);
        play("splash", 2.0);
        game.engine->loadScene("MainMenu");
        play("menu", 1.0);
        game.scene = "Level1";
        game.engine->loadScene(1);
        play("level", 3.0);
        const auto& seen = game.renderer->drawWatch().seen();
        late = seen.size() - warmed;
        lateStates.clear();
        for (std::size_t k = warmed; k < seen.size(); ++k) lateStates += (lateStates.empty() ? "" : "; ") + seen[k].describe();
        game.check(state, level.drawn, 0);
        // The menu's later frames may show an unchanged screen (the first launch's language
        // panel holds the game), which is not drawn again.
        bench::require(state, splash.drawn > 0 && menuFirst.drawn == 1,
                       "the splash and the menu's first frame drew (drew " + std::to_string(splash.drawn) + " and " +
                           std::to_string(menuFirst.drawn) + ")");
        bench::require(state, game.renderer->lastFrame().objects > 0, "the level drew its world");
    }
    const double worst = std::max({splash.worst, menuFirst.worst, menu.worst, level.worst});
    state.counters["first_frame_ms"] = first;
    state.counters["worst_frame_ms"] = worst;
    state.counters["worst_splash_frame_ms"] = splash.worst;
    state.counters["menu_first_frame_ms"] = menuFirst.worst;
    state.counters["worst_menu_frame_ms"] = menu.worst;
    state.counters["worst_level_frame_ms"] = level.worst;
    state.counters["median_frame_ms"] = median(frames);
    state.counters["states_after_warm_up"] = static_cast<double>(late);
    state.SetLabel("worst: " + worstWhere + (lateStates.empty() ? "" : "; first drawn after the warm-up: " + lateStates));
    figures()["worst frame from the splash ms"] = worst;
    figures()["worst frame in level 1's first 3 s ms"] = level.worst;
    figures()["median frame from the splash ms"] = median(frames);
}

// The menu left alone in real time: the frames drawn each second once it has settled. An
// unchanged screen is not drawn again (at most once a second).
void BM_IdleMenuDrawsPerSecond(benchmark::State& state) {
    double perSecond = 0.0;
    for (auto _ : state) {
        Drawn game;
        if (!game.start(true)) {
            state.SkipWithError("no window with GL (needs Mesa's EGL)");
            return;
        }
        game.engine->loadSceneNow(game.engine->buildIndexOf(kMenu));
        for (int i = 0; i < 180; ++i) game.engine->frame(1.0 / 60.0);  // its entrance played out
        const std::uint64_t before = game.renderer->framesDrawn();
        constexpr int kSeconds = 5;
        for (int i = 0; i < 60 * kSeconds; ++i) game.engine->frame(1.0 / 60.0);
        if (game.engine->activeSceneName() != kMenu || game.renderer->lastFrame().drawCalls == 0) {
            state.SkipWithError("the menu is not on screen");
            return;
        }
        perSecond = static_cast<double>(game.renderer->framesDrawn() - before) / kSeconds;
    }
    state.counters["idle_draws_per_s"] = perSecond;
    figures()["idle menu draws a second"] = perSecond;
}

// The still shapes' occlusion baked as a level's first frame bakes it (on the CPU, once a
// load): level 3, level 30 and the city, from the shapes the renderer gathered there.
void BM_StillOcclusionBake(benchmark::State& state) {
    const char* scene = state.range(0) == 0 ? "Level3" : state.range(0) == 1 ? kLevel30 : kCity;
    pk::StoredSettings memory{""};
    pk::StoredSettings::setCurrent(&memory);
    double cells = 0.0, shapes = 0.0;
    {
        pk::Engine engine;
        scenes::registerBuildList(engine);
        scenes::makeLongLivedServices();
        engine.loadSceneNow(engine.buildIndexOf(scene));
        engine.frame(1.0 / 60.0);
        pk::WorldPass pass;
        pass.gather(engine);
        const auto& still = pass.stillShapes();
        for (auto _ : state) {
            const pk::StaticOcclusion baked = pk::StaticOcclusion::bake(still);
            benchmark::DoNotOptimize(baked.cells().data());
            cells = static_cast<double>(baked.width() * baked.depth());
        }
        shapes = static_cast<double>(still.size());
        bench::require(state, engine.activeSceneName() == scene && shapes > 0 && pass.stillBakes() == 1,
                       std::string("one bake of ") + scene + "'s shapes");
    }
    pk::StoredSettings::setCurrent(nullptr);
    state.counters["shapes"] = shapes;
    state.counters["cells"] = cells;
    state.SetLabel(scene);
}

// A fixed count: each frame also waits for its rasterisation, tens of milliseconds here; and
// each frame is one of play, so the count is what the level holds before the car meets
// something (about 9 s in all at its pedal).
BENCHMARK(BM_RendererSubmitLevel3With40Traffic)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK(BM_RendererSubmitMenu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK(BM_RendererSubmitLevel3With40TrafficNoDriver)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_RendererSubmitLevel30NoDriver)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_RendererSubmitCityNoDriver)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_RendererSubmitMenuNoDriver)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_WholeFrameLevel3At1280x720)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_WholeFrameCityAt1280x720)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_WholeFrameCityAt2520x1080)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_WholeFrameCityDynamicRatio)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WholeFrameCityAt1280x720HighFixed)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_WholeFrameCityAt2520x1080HighFixed)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_StillOcclusionBake)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WorstFrameFromTheSplashIntoLevel1At1280x720)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IdleMenuDrawsPerSecond)->Unit(benchmark::kMillisecond)->Iterations(1);

// The figures of the runs beside the bounds they are held to (a figure of a benchmark that
// was filtered out or failed is left out).
void printSummary() {
    const auto& f = figures();
    auto show = [&f](const std::string& name, double bound, const char* unit) {
        const auto it = f.find(name);
        if (it == f.end()) return;
        std::printf("  %-52s %9.3f %-3s (at most %g) %s\n", name.c_str(), it->second, unit, bound,
                    it->second <= bound ? "ok" : "OVER");
    };
    std::printf("\nSummary (medians of this run):\n");
    for (const char* scene : {kBusy, kLevel30, kCity, kMenu}) {
        show(std::string("submit ") + scene + " ms", 1.0, "ms");
        show(std::string("draw calls ") + scene, 150.0, "");
    }
    for (const char* kind : {" dynamic", " high at 100%"}) {
        const auto small = f.find(std::string("frame ") + kCity + " 1280x720" + kind + " ms");
        const auto large = f.find(std::string("frame ") + kCity + " 2520x1080" + kind + " ms");
        if (small == f.end() || large == f.end()) continue;
        std::printf("  city%-48s %6.1f ms %6.1f ms (%5.1f and %5.1f frames a second)\n", kind, small->second, large->second,
                    1e3 / small->second, 1e3 / large->second);
        const double ratio = large->second / small->second;
        if (std::string(kind) == " dynamic")
            std::printf("  %-52s %9.3f     (one pair of runs)\n", "city 2520x1080 / 1280x720, dynamic", ratio);
        else
            std::printf("  %-52s %9.3f\n", "city 2520x1080 / 1280x720, high at 100%", ratio);
    }
    show("city dynamic ratio, 5 pairs", 1.3, "");
    show("worst frame from the splash ms", 50.0, "ms");
    show("worst frame in level 1's first 3 s ms", 50.0, "ms");
    if (f.count("median frame from the splash ms"))
        std::printf("  %-52s %9.3f ms (how loaded the machine was)\n", "median frame from the splash", f.at("median frame from the splash ms"));
    show("idle menu draws a second", 1.0, "");
}

}  // namespace

int main(int argc, char** argv) {
    const int code = bench::runChecked(argc, argv);
    printSummary();
    return code;
}

// The windowed game drawn with software GL (SDL's offscreen driver on Mesa): screenshots
// checked for what a broken renderer gets wrong, and taps at on-screen places doing what the
// driver's press does. Pictures are checked with a tolerance, never byte for byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <set>

#include "GameProcess.h"

namespace {

using Json = nlohmann::json;
using gameprocess::Outcome;
using gameprocess::runGame;

// Under the sanitizers, the GL driver's own allocations are not the game's leaks: Mesa unloads
// its driver at exit, so its leaks cannot be matched by name and leak checking is off for
// these runs (the address checks stay on).
const std::vector<std::string> kSoftwareGl = {
    "SDL_VIDEODRIVER=offscreen", "MESA_GLES_VERSION_OVERRIDE=3.0", "MESA_SHADER_CACHE_DISABLE=true",
    "LIBGL_ALWAYS_SOFTWARE=1", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1",
    "LSAN_OPTIONS=suppressions=" + std::string(PARKLINE_DATA_ROOT) + "/../tests/gl-leaks.supp"};

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;

    explicit Picture(const std::string& path) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
        if (data) rgb.assign(data, data + static_cast<std::size_t>(w) * h * 3);
        stbi_image_free(data);
    }
    bool loaded() const { return !rgb.empty(); }
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
    // The share of pixels inside the box (from a "rect" answer) that `test` accepts.
    template <class F>
    double share(const Json& r, F test) const {
        const int x0 = std::max(0, static_cast<int>(r["x"].get<double>())),
                  y0 = std::max(0, static_cast<int>(r["y"].get<double>()));
        const int x1 = std::min(w, static_cast<int>(r["x"].get<double>() + r["w"].get<double>())),
                  y1 = std::min(h, static_cast<int>(r["y"].get<double>() + r["h"].get<double>()));
        int hits = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all)
                if (test(at(x, y))) ++hits;
        return all ? static_cast<double>(hits) / all : 0.0;
    }
    // How many distinct colours, coarsely (a blank or one-colour frame has one or two).
    std::size_t colours() const {
        std::set<int> seen;
        for (std::size_t i = 0; i < rgb.size(); i += 3 * 7)
            seen.insert((rgb[i] >> 4) << 8 | (rgb[i + 1] >> 4) << 4 | (rgb[i + 2] >> 4));
        return seen.size();
    }
};

bool nearWhite(const unsigned char* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }
bool green(const unsigned char* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 30; }

// Runs one scripted session and returns the answers, one per command.
std::vector<Json> session(const std::vector<std::string>& args, const std::vector<Json>& commands) {
    std::string input;
    for (const Json& c : commands) input += c.dump() + "\n";
    const Outcome run = runGame(args, input, kSoftwareGl);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<Json> answers;
    for (const auto& line : run.lines()) answers.push_back(Json::parse(line, nullptr, false));
    EXPECT_EQ(answers.size(), commands.size()) << run.err;
    for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_TRUE(answers[i].value("ok", false)) << commands[i] << " -> " << answers[i];
    answers.resize(commands.size());
    return answers;
}

TEST(ScreenPictures, SplashAndMenuAreDrawnAndTapsDoWhatPressDoes) {
    gameprocess::ScratchFolder scratch;
    const std::string dir = scratch.path();
    const auto a = session(
        {"--automation", "--window", "640x360", "--data-dir", dir + "/data"},
        {
            {{"op", "frames"}, {"n", 10}},
            {{"op", "screenshot"}, {"path", dir + "/splash.png"}},       // 1
            {{"op", "rect"}, {"path", "Splash/TouchToStart"}},           // 2
            {{"op", "seconds"}, {"s", 3.5}},
            {{"op", "tap"}, {"x", 320}, {"y", 180}},
            {{"op", "seconds"}, {"s", 3}},
            {{"op", "scene"}},                                           // 6
            {{"op", "rect"}, {"path", "Canvas/LanguageSelection/English"}},  // 7
        });
    ASSERT_EQ(a[6].value("name", ""), "MainMenu") << "a tap on the splash starts the game";
    const Json english = a[7];
    ASSERT_TRUE(english.value("reachable", false)) << english;

    Picture splash(dir + "/splash.png");
    ASSERT_TRUE(splash.loaded());
    EXPECT_EQ(splash.w, 640);
    EXPECT_EQ(splash.h, 360);
    EXPECT_GT(splash.colours(), 8u) << "a blank or one-colour frame";
    EXPECT_GT(splash.share(a[2], nearWhite), 0.03) << "the prompt's text is drawn in its rect";
    EXPECT_LT(splash.share(Json{{"x", 0}, {"y", 0}, {"w", 640}, {"h", 60}}, nearWhite), 0.01) << "and not everywhere";

    // Tapping the language at its place does what pressing it does; the menu then shows.
    const auto b = session(
        {"--automation", "--window", "640x360", "--data-dir", dir + "/data", "--scene", "MainMenu"},
        {
            {{"op", "frames"}, {"n", 5}},
            {{"op", "tap"}, {"x", english["x"].get<double>() + english["w"].get<double>() / 2},
             {"y", english["y"].get<double>() + english["h"].get<double>() / 2}},  // 1
            {{"op", "frames"}, {"n", 30}},
            {{"op", "active"}, {"path", "Canvas/LanguageSelection"}},  // 3
            {{"op", "rect"}, {"path", "Canvas/Body/PlayGame"}},  // 4
            {{"op", "screenshot"}, {"path", dir + "/menu.png"}},
        });
    EXPECT_EQ(b[1].value("hit", Json()), "Canvas/LanguageSelection/English");
    EXPECT_EQ(b[3].value("value", Json()), false) << "the language panel closed as after a press";
    Picture menu(dir + "/menu.png");
    ASSERT_TRUE(menu.loaded());
    EXPECT_GT(menu.colours(), 8u);
    EXPECT_GT(menu.share(b[4], green), 0.3) << "the play button is drawn in its rect " << b[4];
}

TEST(ScreenPictures, ALevelShowsItsWorldAndTheControlsOnTheChosenSide) {
    gameprocess::ScratchFolder scratch;
    const std::string dir = scratch.path();
    const auto a = session(
        {"--automation", "--window", "640x360", "--data-dir", dir + "/data", "--scene", "3"},
        {
            {{"op", "frames"}, {"n", 30}},
            {{"op", "screenshot"}, {"path", dir + "/right.png"}},                   // 1
            {{"op", "rect"}, {"path", "Canvas/KestrelCanvasRHS/Accelerator"}},      // 2
            {{"op", "rect"}, {"path", "Canvas/CanvasHeader/StL"}},                  // 3
        });
    const Json gas = a[2], swap = a[3];
    ASSERT_TRUE(gas.value("reachable", false)) << gas;
    EXPECT_GT(gas["x"].get<double>(), 320) << "the right-hand layout has its pedals on the right";
    Picture right(dir + "/right.png");
    ASSERT_TRUE(right.loaded());
    EXPECT_GT(right.colours(), 8u);
    EXPECT_GT(right.share(gas, green), 0.3) << "the gas pedal is drawn where it is touched";
    // The world is drawn: the middle of the frame is not the sky's plain colour alone.
    EXPECT_GT(right.share(Json{{"x", 160}, {"y", 120}, {"w", 320}, {"h", 200}},
                          [](const unsigned char* p) { return p[2] < p[0] + 25; }), 0.3)
        << "grey ground and shapes, not blue sky";

    // Tapping the side switch moves the pedals to the left, and the picture agrees.
    const auto b = session(
        {"--automation", "--window", "640x360", "--data-dir", dir + "/data", "--scene", "3"},
        {
            {{"op", "frames"}, {"n", 5}},
            {{"op", "tap"}, {"x", swap["x"].get<double>() + swap["w"].get<double>() / 2},
             {"y", swap["y"].get<double>() + swap["h"].get<double>() / 2}},   // 1
            {{"op", "frames"}, {"n", 5}},
            {{"op", "active"}, {"path", "Canvas/KestrelCanvas"}},              // 3
            {{"op", "rect"}, {"path", "Canvas/KestrelCanvas/Accelerator"}},    // 4
            {{"op", "screenshot"}, {"path", dir + "/left.png"}},
        });
    EXPECT_EQ(b[1].value("hit", Json()), "Canvas/CanvasHeader/StL");
    EXPECT_EQ(b[3].value("value", Json()), true) << "the left-hand controls show after the tap";
    ASSERT_TRUE(b[4].contains("x")) << b[4];
    EXPECT_LT(b[4]["x"].get<double>(), 320) << "and have their pedals on the left";
    Picture left(dir + "/left.png");
    ASSERT_TRUE(left.loaded());
    EXPECT_GT(left.share(b[4], green), 0.3);
    EXPECT_LT(left.share(gas, green), 0.1) << "nothing green left where the right-hand gas was";
}

}  // namespace

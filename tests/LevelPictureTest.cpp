// Level 1 drawn with software GL, at full resolution and through the smaller target of a
// lowered render scale: the see-through shapes are drawn over what lies behind them (a look
// that lost them once, drawn as sky with the sky's program left in use), and no program is
// first drawn in a state the start-up's warm-up left out (each such draw stalls a frame
// while software GL compiles it).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "GameProcess.h"
#include "Picture.h"

namespace {

using Json = nlohmann::json;

// The checkpoint gate's translucent cyan over the course ahead, and the car's dark glass
// (the rear window, red body behind it when the glass is missing).
bool cyan(const unsigned char* p) { return p[1] > p[0] + 25 && p[2] > p[0] + 35 && p[1] > 100; }
bool glass(const unsigned char* p) { return p[2] > p[0] + 15 && p[2] > p[1] + 15 && p[0] < 90; }

TEST(LevelPictures, SeeThroughShapesAreDrawnAtFullAndHalfScale) {
    gameprocess::ScratchFolder scratch;
    const std::string dir = scratch.path();
    const auto a = gameprocess::answersTo(
        {"--automation", "--window", "640x360", "--data-dir", dir + "/data", "--scene", "1"},
        {
            {{"op", "frames"}, {"n", 30}},
            {{"op", "screenshot"}, {"path", dir + "/full.png"}},
            {{"op", "quality"}, {"render_scale", 0.5}},
            {{"op", "frames"}, {"n", 2}},
            {{"op", "screenshot"}, {"path", dir + "/half.png"}},  // 4
        },
        kSoftwareGl);
    ASSERT_EQ(a[4].value("draw_calls", 0), a[1].value("draw_calls", 0) + 1) << "the half-scale frame is scaled up in one more call";
    // The gate stands ahead on the course, the car in the middle below it.
    const Json gate = {{"x", 200}, {"y", 60}, {"w", 240}, {"h", 70}};
    const Json car = {{"x", 240}, {"y", 140}, {"w", 160}, {"h", 90}};
    for (const char* name : {"full", "half"}) {
        SCOPED_TRACE(name);
        Picture shot(dir + "/" + name + ".png");
        ASSERT_TRUE(shot.loaded());
        EXPECT_GT(shot.share(gate, cyan), 0.03) << "the checkpoint gate's translucent face is drawn";
        EXPECT_GT(shot.share(car, glass), 0.04) << "the car's glass is drawn";
    }
}

// From the splash, whose first frame the warm-up follows, through the menu into level 1 at
// full and half scale: every program the warm-up finds built is drawn by it, nothing is
// drawn later in a state (target, blending, depth, textures' shapes) it did not draw, and
// no pass draws into a texture it samples (which WebGL refuses).
TEST(LevelPictures, NothingIsFirstDrawnAfterTheSplashsWarmUp) {
    gameprocess::ScratchFolder scratch;
    const std::string dir = scratch.path();
    auto shot = [&](const char* name) { return Json{{"op", "screenshot"}, {"path", dir + "/" + name + ".png"}}; };
    const auto a = gameprocess::answersTo(
        {"--automation", "--window", "640x360", "--data-dir", dir + "/data"},
        {
            shot("splash"),
            {{"op", "seconds"}, {"s", 1.5}},
            {{"op", "tap"}, {"x", 320}, {"y", 180}},
            {{"op", "frames"}, {"n", 5}},
            {{"op", "press"}, {"path", "Canvas/LanguageSelection/English"}},
            {{"op", "frames"}, {"n", 5}},
            shot("menu"),
            {{"op", "call"}, {"component", "UIController"}, {"method", "LoadLevel"}, {"arg", 1}},
            {{"op", "seconds"}, {"s", 3}},
            {{"op", "scene"}},  // 9
            shot("level"),
            {{"op", "quality"}, {"render_scale", 0.5}},
            shot("level-half"),
            {{"op", "log"}},  // 13
        },
        kSoftwareGl);
    ASSERT_EQ(a[9].value("name", ""), "Level1");
    bool warmed = false;
    for (const Json& line : a[13].value("lines", Json::array())) {
        const std::string text = line.get<std::string>();
        warmed = warmed || text.find("Renderer: the start-up drew") != std::string::npos;
        EXPECT_FALSE(text.find("first drawn after the start-up's warm-up") != std::string::npos) << text;
        EXPECT_FALSE(text.find("warm-up did not draw") != std::string::npos) << text;
        EXPECT_FALSE(text.find("samples a texture it draws into") != std::string::npos) << text;
    }
    EXPECT_TRUE(warmed) << "the warm-up ran and said what it drew";
}

}  // namespace

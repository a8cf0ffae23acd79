// The level's look for players who tell red from green poorly: the target bay, seen on a
// level's screenshot through deuteranopia and protanopia simulations, still stands out from
// the ground around it, in the plain look and the high-contrast one.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "ColourVision.h"
#include "GameProcess.h"
#include "Picture.h"
#include "core/PlayerAids.h"
#include "platform/engine/Appearance.h"
#include "platform/engine/StoredSettings.h"
#include "scenes/Looks.h"

namespace {

using colourvision::Rgb;
using colourvision::Vision;
using Json = nlohmann::json;

constexpr Vision kVisions[] = {Vision::Normal, Vision::Deuteranopia, Vision::Protanopia};

Rgb fromLinear(double r, double g, double b) {
    return {colourvision::toSrgb(r), colourvision::toSrgb(g), colourvision::toSrgb(b)};
}

TEST(ColourVision, GreysStayAndARedGreenConfusionPairMerges) {
    for (Vision v : {Vision::Deuteranopia, Vision::Protanopia})
        for (double grey : {0.0, 0.2, 0.5, 1.0})
            EXPECT_LT(colourvision::deltaE(colourvision::simulate({grey, grey, grey}, v), {grey, grey, grey}), 0.5)
                << colourvision::name(v) << " " << grey;
    // A brick red and a leaf green a deuteranope cannot tell apart: they differ (in linear RGB)
    // only along the direction that simulation flattens.
    const Rgb red = fromLinear(0.576, 0.185, 0.108), green = fromLinear(0.024, 0.415, 0.092);
    EXPECT_GT(colourvision::deltaE(red, green), 40.0);
    EXPECT_LT(colourvision::deltaE(colourvision::simulate(red, Vision::Deuteranopia),
                                   colourvision::simulate(green, Vision::Deuteranopia)), 3.0);
    EXPECT_LT(colourvision::deltaE(colourvision::simulate({1, 0, 0}, Vision::Protanopia), {0, 0, 0}),
              colourvision::deltaE({1, 0, 0}, {0, 0, 0}) * 0.6)
        << "to a protanope, red is much darker";
}

TEST(Looks, HighContrastVariantsChangeTheFieldsTheyNameOfRealMaterials) {
    const scenes::LooksParse parsed = scenes::parseLooks(
        R"({"materials": {"ground": {"color": [0.3, 0.3, 0.3], "roughness": 0.9, "surface": "asphalt"}},
            "highContrast": {"ground": {"color": [0.05, 0.05, 0.05]}, "nothing": {"roughness": 1},
                             "ground2": 3}})",
        "looks.json");
    ASSERT_EQ(parsed.highContrast.count("ground"), 1u);
    const pk::Material& dark = parsed.highContrast.at("ground");
    EXPECT_FLOAT_EQ(dark.color.r, 0.05f);
    EXPECT_FLOAT_EQ(dark.roughness, 0.9f) << "what the variant leaves alone stays as the plain material has it";
    EXPECT_EQ(dark.surface, pk::Surface::Asphalt);
    ASSERT_EQ(parsed.errors.size(), 2u);
    EXPECT_NE(parsed.errors[0].find("highContrast.ground2: no such material"), std::string::npos) << parsed.errors[0];
    EXPECT_NE(parsed.errors[1].find("highContrast.nothing: no such material"), std::string::npos) << parsed.errors[1];
    EXPECT_EQ(scenes::parseLooks(R"({"materials": {}, "highContrast": []})", "x").errors.size(), 1u);

    // The game's own file: every variant names a material, and look() follows the switch.
    const pk::Color plain = scenes::look("asphalt").color;
    pk::Appearance::setHighContrast(true);
    const pk::Color high = scenes::look("asphalt").color;
    const pk::Color bayLines = scenes::look("bayLines").color;
    pk::Appearance::setHighContrast(false);
    EXPECT_LT(high.r, plain.r) << "darker ground under the high-contrast look";
    EXPECT_GE(bayLines.r, scenes::look("bayLines").color.r);
    EXPECT_FLOAT_EQ(scenes::look("asphalt").color.r, plain.r);
}

// The sky comes from the looks file, high contrast's from plain's with what it changes; a
// damaged sky is named and leaves the one it would have changed. The game's high-contrast sky
// is less hazy, in the same colours: they light the world, and its lifts were set under them.
TEST(Looks, TheSkyAndHighContrastsClearerOneComeFromTheFile) {
    const pk::SkyLook builtIn;
    const scenes::LooksParse given = scenes::parseLooks(
        R"({"materials": {}, "sky": {"horizon": [0.2, 0.3, 0.4], "haze": 0.01}, "highContrast": {"sky": {"haze": 0.002}}})", "x");
    EXPECT_TRUE(given.errors.empty());
    EXPECT_FLOAT_EQ(given.sky.horizon.z, 0.4f);
    EXPECT_FLOAT_EQ(given.sky.top.z, builtIn.top.z) << "a field not given is the built-in one";
    EXPECT_FLOAT_EQ(given.highContrastSky.haze, 0.002f);
    EXPECT_FLOAT_EQ(given.highContrastSky.horizon.z, 0.4f);
    const struct {
        const char* text;
        const char* error;
    } damaged[] = {
        {R"({"materials": {}, "sky": {"haze": -1}})", "x: sky.haze: expected a number from 0 to 0.1"},
        {R"({"materials": {}, "sky": {"top": [0, 2, 0]}})", "x: sky.top[1]: expected a number from 0 to 1"},
        {R"({"materials": {}, "highContrast": {"sky": {"glow": 1}}})", "x: highContrast.sky.glow: unknown field"},
    };
    for (const auto& c : damaged) {
        const scenes::LooksParse parsed = scenes::parseLooks(c.text, "x");
        ASSERT_EQ(parsed.errors.size(), 1u) << c.text;
        EXPECT_EQ(parsed.errors[0], c.error);
        EXPECT_FLOAT_EQ(parsed.sky.haze, builtIn.haze) << c.text;
        EXPECT_FLOAT_EQ(parsed.highContrastSky.haze, builtIn.haze) << c.text;
    }

    scenes::look("asphalt");  // reads the game's file, which installs its skies
    const pk::SkyLook plain = pk::Sky::active();
    pk::Appearance::setHighContrast(true);
    const pk::SkyLook high = pk::Sky::active();
    pk::Appearance::setHighContrast(false);
    EXPECT_FLOAT_EQ(plain.haze, builtIn.haze) << "plain as the renderer drew it before";
    EXPECT_LT(high.haze, plain.haze * 0.5f);
    EXPECT_EQ(high.horizon, plain.horizon);
    EXPECT_EQ(high.top, plain.top);
    EXPECT_EQ(high.ground, plain.ground);
}

Rgb colourAt(const Picture& f, std::size_t i) {
    return {f.rgb[i * 3] / 255.0, f.rgb[i * 3 + 1] / 255.0, f.rgb[i * 3 + 2] / 255.0};
}

// The bay's pixels are those that change when the bay is moved out of sight; its
// surroundings, the unchanged pixels within `reach` of them.
struct Regions {
    std::vector<std::size_t> bay, around;
};

Regions regions(const Picture& with, const Picture& without, int reach) {
    Regions out;
    std::vector<char> changed(static_cast<std::size_t>(with.w) * with.h, 0);
    for (std::size_t i = 0; i < changed.size(); ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(with.rgb[i * 3 + c] - without.rgb[i * 3 + c]) > 12) changed[i] = 1;
    for (int y = 0; y < with.h; ++y)
        for (int x = 0; x < with.w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * with.w + x;
            if (changed[i]) {
                out.bay.push_back(i);
                continue;
            }
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < with.w && ny < with.h && changed[static_cast<std::size_t>(ny) * with.w + nx];
                }
            if (near) out.around.push_back(i);
        }
    return out;
}

// How far apart the bay's mean colour and its surroundings' look to `v`: CIE76 ΔE of the
// simulated pixels' means.
double standOut(const Picture& f, const Regions& r, Vision v) {
    auto mean = [&](const std::vector<std::size_t>& pixels) {
        Rgb sum;
        for (std::size_t i : pixels) {
            const Rgb s = colourvision::simulate(colourAt(f, i), v);
            sum.r += s.r, sum.g += s.g, sum.b += s.b;
        }
        const double n = static_cast<double>(std::max<std::size_t>(pixels.size(), 1));
        return Rgb{sum.r / n, sum.g / n, sum.b / n};
    };
    return colourvision::deltaE(mean(r.bay), mean(r.around));
}

// Where PARKLINE_PICTURES names a folder, the frame as each vision sees it is kept there.
void keep(const Picture& f, const std::string& name, Vision v) {
    const char* folder = std::getenv("PARKLINE_PICTURES");
    if (!folder || !*folder) return;
    std::vector<unsigned char> out(f.rgb.size());
    for (std::size_t i = 0; i * 3 < f.rgb.size(); ++i) {
        const Rgb s = colourvision::simulate(colourAt(f, i), v);
        out[i * 3] = static_cast<unsigned char>(s.r * 255.0 + 0.5);
        out[i * 3 + 1] = static_cast<unsigned char>(s.g * 255.0 + 0.5);
        out[i * 3 + 2] = static_cast<unsigned char>(s.b * 255.0 + 0.5);
    }
    const std::string path = std::string(folder) + "/" + name + "-" + colourvision::name(v) + ".png";
    stbi_write_png(path.c_str(), f.w, f.h, 3, out.data(), f.w * 3);
}

// Level 17 seen from above the bay, with the bay and without it.
void photograph(const std::string& dataDir, const std::string& with, const std::string& without) {
    const std::vector<Json> commands = {
        {{"op", "frames"}, {"n", 10}},
        {{"op", "timescale"}, {"set", 0}},
        // 7 m up, 7 m short of the bay, looking down at 45 degrees: the car-sized bay and
        // the asphalt round it both in the picture.
        {{"op", "pose"}, {"path", "VehicleCamera/MainCamera"}, {"position", {0.0, 7.0, 33.0}}, {"rotation", {0.38268, 0.0, 0.0, 0.92388}}},
        {{"op", "screenshot"}, {"path", with}},
        {{"op", "pose"}, {"path", "ParkingArea"}, {"position", {0.0, -60.0, 40.0}}},
        {{"op", "screenshot"}, {"path", without}},
    };
    std::string input;
    for (const Json& c : commands) input += c.dump() + "\n";
    const gameprocess::Outcome run =
        gameprocess::runGame({"--automation", "--window", "480x270", "--data-dir", dataDir, "--scene", "17"}, input, kSoftwareGl);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const std::string& line : run.lines()) EXPECT_TRUE(Json::parse(line, nullptr, false).value("ok", false)) << line;
}

TEST(ColourBlindLook, TheTargetBayStandsOutUnderEachSimulationAndMoreSoInHighContrast) {
    gameprocess::ScratchFolder scratch;
    const std::string dir = scratch.path();
    double plain[3] = {}, high[3] = {};
    for (bool highContrast : {false, true}) {
        const std::string look = highContrast ? "high-contrast" : "plain";
        const std::string data = dir + "/" + look;
        std::filesystem::create_directories(data);
        {
            pk::StoredSettings store(data + "/settings.db");
            PlayerAids::set(PlayerAids::Aid::HighContrast, highContrast, store);
        }
        photograph(data, dir + "/" + look + ".png", dir + "/" + look + "-nobay.png");
        const Picture with(dir + "/" + look + ".png"), without(dir + "/" + look + "-nobay.png");
        ASSERT_FALSE(with.rgb.empty());
        ASSERT_EQ(with.rgb.size(), without.rgb.size());
        const Regions r = regions(with, without, 8);
        ASSERT_GT(r.bay.size(), 200u) << "the bay is in the picture";
        ASSERT_GT(r.around.size(), r.bay.size() / 4);
        for (int v = 0; v < 3; ++v) {
            (highContrast ? high : plain)[v] = standOut(with, r, kVisions[v]);
            keep(with, "level17-" + look, kVisions[v]);
        }
    }
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(colourvision::name(kVisions[v]));
        EXPECT_GE(plain[v], 20.0) << "the bay's colour against the asphalt round it";
        EXPECT_GT(high[v], plain[v]) << "high contrast sets it further apart";
    }
    std::cerr << "bay against its surroundings, CIE76: plain " << plain[0] << " / " << plain[1] << " / " << plain[2]
              << ", high contrast " << high[0] << " / " << high[1] << " / " << high[2] << " (normal / deuteranopia / protanopia)\n";
}

}  // namespace

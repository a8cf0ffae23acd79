// The icon file: its reader's answer to damaged shapes, the shipped file against what the
// screens name, and the painter drawing an icon because a widget names it, never because of
// the widget's name.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/UiPainter.h"
#include "platform/render/UiPass.h"
#include "platform/ui/IconSet.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiScreen.h"
#include "scenes/ScreenFiles.h"

namespace {

// Text of the log lines added since the cursor, a pk::Log::count() taken just before the step
// under test. Each line ends in a newline, so an empty result means nothing at all was logged.
std::string logSince(std::size_t cursor) {
    std::string out;
    for (const auto& line : pk::Log::since(cursor)) out += line.text + "\n";
    return out;
}

// A file holding one icon under test beside a sound one, so a damaged icon is seen to cost
// only itself.
std::string fileWith(const std::string& shapes) {
    // The shapes go in as raw JSON text, so a case can put any value there, even an object where a
    // list belongs. The closing braces end "icons" and then the file.
    return R"({"icons": {"good": [{"circle": [50, 50, 10]}], "bad": )" + shapes + "}}";
}

TEST(IconSetTest, ADamagedIconIsLeftOutWithWhereAndWhatAndTheRestRead) {
    struct Case {
        const char* shapes;
        // A fragment of the expected message, looked for anywhere in the log text.
        const char* logged;
    };
    // Positions in the messages count from zero: in [0, 0, "5", 5] the text value is number 2, and
    // a bad ring after a sound circle is shape 1. "Takes 3 numbers, not 2" gives plain counts
    // instead.
    const Case cases[] = {
        {R"({"circle": [50, 50, 10]})", "not a list of shapes"},
        {R"([])", "not a list of shapes"},
        {R"([7])", "shape 0: a shape is not an object"},
        {R"([{"radius": 4}])", "names no kind"},
        {R"([{"rect": [0, 0, 5, 5], "circle": [1, 1, 1]}])", "both a"},
        {R"([{"circle": [50, 50]}])", "the circle takes 3 numbers, not 2"},
        {R"([{"rect": [0, 0, "5", 5]}])", "the rect's number 2 is not a number"},
        {R"([{"line": [0, 0, 1e9, 5], "width": 3}])", "the line's number 2 is out of range"},
        {R"([{"circle": [1, 1, 1]}, {"ring": [50, 50, 10]}])", "shape 1: the ring has no \"width\""},
        {R"([{"rect": [0, 0, 0, 5]}])", "the rect has no size"},
        {R"([{"rect": [0, 0, 5, 5], "radius": -2}])", "\"radius\" is below zero"},
        {R"([{"circle": [5, 5, 5], "color": "#12345"}])", "\"color\""},
        {R"([{"circle": [5, 5, 5], "alpha": 2}])", "\"alpha\" is above 1"},
        {R"([{"circle": [5, 5, 5], "turns": 1}])", "\"turns\" is not true or false"},
        {R"([{"circle": [5, 5, 5], "tone": "glow"}])", "\"tone\" is not"},
        {R"([{"circle": [5, 5, 5], "tone": "face", "color": "#FFFFFF"}])", "both a \"color\" and a \"tone\""},
        {R"([{"polygon": [0, 0, 10, 0, 10]}])", "three or more x, y pairs"},
        {R"([{"polygon": [0, 0, 10, 10, 10, 0, 0, 10]}])", "crosses itself"},
        {R"([{"polygon": [0, 0, 10, 10, 20, 20]}])", "no area"},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, so a message logged by an earlier case cannot satisfy this
        // one.
        const std::size_t cursor = pk::Log::count();
        const pk::IconSet set = pk::IconSet::fromJsonText(fileWith(c.shapes), "test.json");
        const std::string log = logSince(cursor);
        EXPECT_EQ(set.find("bad"), nullptr) << c.shapes;
        EXPECT_NE(set.find("good"), nullptr) << c.shapes;
        EXPECT_NE(log.find("Icons test.json: icon \"bad\" left out: "), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.shapes << " logged: " << log;
    }
}

TEST(IconSetTest, AnUnusableFileGivesNoIconsAndSaysSo) {
    // Empty text, broken JSON, a list at the top, "icons" as a list and no "icons" at all share
    // one message. A path that cannot be read has its own, checked after the loop.
    for (const char* text : {"", "{not json", "[1, 2]", R"({"icons": [1]})", R"({"shapes": {}})"}) {
        const std::size_t cursor = pk::Log::count();
        EXPECT_TRUE(pk::IconSet::fromJsonText(text, "test.json").empty()) << text;
        EXPECT_NE(logSince(cursor).find("Icons test.json: not a JSON object with \"icons\"; no icon is drawn"), std::string::npos)
            << text;
    }
    const std::size_t cursor = pk::Log::count();
    EXPECT_TRUE(pk::IconSet::load("/nonexistent/Icons.json").empty());
    EXPECT_NE(logSince(cursor).find("cannot be read"), std::string::npos);
}

// A hollow outline (a star's inner corners) cut into triangles that cover it exactly, with
// exactly its own edges marked as outline (the ones smoothed when drawn).
TEST(IconSetTest, AHollowPolygonIsCutIntoTrianglesCoveringItExactly) {
    nlohmann::json star = nlohmann::json::array();
    const float pi = 3.14159265f;
    for (int i = 0; i < 10; ++i) {
        // Corners lie 36 degrees apart, the even ones 40 from the centre and the odd ones 16.
        // Corner 0 is at (50, 10) and corner 5 at (50, 66); the short radii make the hollows.
        const float r = i % 2 == 0 ? 40.0f : 16.0f, a = i * pi / 5.0f;
        star.push_back(50.0f + r * std::sin(a));
        star.push_back(50.0f - r * std::cos(a));
    }
    // The brace depth matters: nlohmann reads a list of name and value pairs as an object, and the
    // extra pair of braces around the polygon makes a list of one shape. Without it "star" would
    // be a bare object, which the reader refuses.
    const pk::IconSet set = pk::IconSet::fromJsonText(
        nlohmann::json{{"icons", {{"star", {{{"polygon", star}}}}}}}.dump(), "test.json");
    ASSERT_NE(set.find("star"), nullptr);
    const pk::IconShape& s = set.find("star")->front();
    // A simple polygon of n corners cuts into n - 2 triangles: 10 corners give 8, with three
    // corner indices each.
    ASSERT_EQ(s.triangles.size(), 8u * 3u);
    auto corner = [&](int i) { return pk::Vec2(s.at[2 * i], s.at[2 * i + 1]); };
    // Signed area: the sign tells which way round the corners run, and zero means they lie on one
    // line.
    auto area = [](pk::Vec2 a, pk::Vec2 b, pk::Vec2 c) { return 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)); };
    float outline = 0.0f, covered = 0.0f;
    // Fans from the origin, which lies outside the star; the signed parts beyond the outline
    // cancel, leaving the star's own area, about 1881.
    for (int i = 0; i < 10; ++i) outline += area(pk::Vec2(0.0f), corner(i), corner((i + 1) % 10));
    int edges = 0;
    for (std::size_t t = 0; t < s.triangles.size(); t += 3) {
        const float a = area(corner(s.triangles[t]), corner(s.triangles[t + 1]), corner(s.triangles[t + 2]));
        // The product is positive only if the triangle turns the same way as the outline and has
        // some area. A flipped triangle could otherwise hide an overlap in the sum.
        EXPECT_GT(a * outline, 0.0f) << "triangle " << t / 3 << " is turned over or empty";
        covered += a;
        // One mask per triangle, hence t / 3. Each step clears the lowest set bit, so the loop
        // runs once for each marked edge.
        for (unsigned bits = s.outlineEdges[t / 3]; bits; bits &= bits - 1) ++edges;
    }
    EXPECT_NEAR(covered, outline, 1e-2f);
    // Eight triangles have 24 sides: 10 on the outline and 14 from the 7 inner cuts, each shared
    // by two triangles. A marked cut would push the count above 10.
    EXPECT_EQ(edges, 10);
}

// Every icon a screen file or the code names is in the shipped icon file, which
// reads without a complaint.
TEST(IconSetTest, TheShippedFileHasEveryIconTheScreensName) {
    const std::size_t cursor = pk::Log::count();
    const pk::IconSet set = pk::IconSet::load(scenes::iconsPath());
    EXPECT_EQ(logSince(cursor), "");
    // Named in code: the first level's hand, the advert's earned reward.
    std::set<std::string> named = {"point_down", "tick"};
    // A std::function because the lambda calls itself through the captured reference.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            const auto type = j.find("type");
            if (type != j.end() && *type == "Image") {
                if (j.contains("icon")) named.insert(j.at("icon").get<std::string>());
                // Kept in a named variable because items() refers to the object it walks; called
                // on the temporary from value(), it would be left dangling during the loop.
                const nlohmann::json icons = j.value("icons", nlohmann::json::object());
                for (const auto& [sprite, icon] : icons.items()) named.insert(icon.get<std::string>());
            }
            // Goes into every value, an Image's own included, so images nested under any key are
            // found.
            for (const auto& [key, value] : j.items()) walk(value);
        } else if (j.is_array()) {
            for (const auto& value : j) walk(value);
        }
    };
    int files = 0;
    // Every entry in the folder is parsed, and the parse throws on text that is not JSON, so a
    // stray file there fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(PARKLINE_DATA_ROOT) + "/screens")) {
        std::ifstream in(entry.path());
        walk(nlohmann::json::parse(in));
        ++files;
    }
    // These lower bounds keep the last check from passing on an empty search. Two names were put
    // in by hand, so at least eight others must come from the screen files.
    EXPECT_GE(files, 5);
    EXPECT_GE(named.size(), 10u);
    for (const std::string& name : named) EXPECT_NE(set.find(name), nullptr) << "no icon \"" << name << "\"";
}

// Members are built in the order declared, so the engine exists before pk::create makes the
// canvas. The painter lasts for the whole test, while each count uses a new pass.
class IconPaintTest : public ::testing::Test {
protected:
    pk::Engine engine;
    pk::UiScreen ui;
    pk::SceneObject& canvas = pk::create("Canvas");
    pk::UiPainter painter;

    pk::Image& picture(const std::string& name) {
        auto& o = pk::create(name, &canvas);
        auto& r = o.add<pk::RectTransform>();
        r.anchorMin = r.anchorMax = r.pivot = pk::Vec2(0.5f);
        r.sizeDelta = pk::Vec2(200.0f, 200.0f);
        return o.add<pk::Image>();
    }
    // Lays out and paints the canvas once. The pass is new on each call, so the count covers one
    // painting and does not add up over calls.
    int quadsDrawn() {
        ui.setScreen(pk::Vec2(1920.0f, 1080.0f));
        pk::UiPass pass;
        pass.begin(ui.screen());
        painter.paint(pass, ui.layout(), nullptr, nullptr);
        return pass.quads();
    }
};

TEST_F(IconPaintTest, ThePictureIsTheIconNamedNotOneGuessedFromTheName) {
    painter.setIcons(pk::IconSet::fromJsonText(
        R"({"icons": {"gear": [{"ring": [50, 50, 30], "width": 12}, {"rect": [44, 4, 12, 20]}, {"circle": [50, 50, 6]}]}})", "test.json"));
    pk::Image& settings = picture("Settings");
    // Object name and sprite both say "Settings", so a guess from either would show up as more
    // than one quad.
    settings.setSprite("Settings");
    EXPECT_EQ(quadsDrawn(), 1) << "a picture named like a gear, naming no icon, is a plain box";
    settings.setIcon("gear");
    EXPECT_EQ(quadsDrawn(), 3) << "the gear's three shapes, no box behind them";

    // An icon the file lacks is said once and the picture drawn as a plain box.
    settings.setIcon("cog");
    // Taken before the first painting with the missing icon, so the log covers both paintings
    // below.
    const std::size_t cursor = pk::Log::count();
    EXPECT_EQ(quadsDrawn(), 1);
    EXPECT_EQ(quadsDrawn(), 1);
    const std::string log = logSince(cursor);
    const std::string said = "\"Canvas/Settings\" names the icon \"cog\", which the icon file has not";
    EXPECT_NE(log.find(said), std::string::npos) << log;
    // First and last match at the same place means the message occurs once over two paintings.
    // Both would also agree if it were absent, which the check above rules out.
    EXPECT_EQ(log.find(said), log.rfind(said)) << "said every frame: " << log;
}

}  // namespace

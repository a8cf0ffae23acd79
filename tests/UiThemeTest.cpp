// The UI's look from the theme file: its reader (damaged input logged, the look it would have
// changed kept), the game's two themes, every role a screen names being one the theme has,
// and the painter drawing a widget in the role it names, whatever it is called, in the
// theme of the player's high-contrast switch from the next frame on.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "GameFixture.h"
#include "core/PlayerAids.h"
#include "platform/engine/Appearance.h"
#include "platform/engine/Engine.h"
#include "platform/render/UiPainter.h"
#include "platform/render/UiPass.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/IconSet.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiTheme.h"

namespace {

using pk::Color;
using pk::UiTheme;

const std::string kThemeFile = std::string(PARKLINE_DATA_ROOT) + "/ui/Theme.json";

bool near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f && std::abs(a.b - b.b) < 0.01f && std::abs(a.a - b.a) < 0.01f;
}

// WCAG's contrast ratio of two opaque colours.
double contrast(Color a, Color b) {
    auto lum = [](Color c) {
        auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(UiTheme, DamagedInputIsNamedAndLeavesWhatItWouldHaveChangedAsItWas) {
    const Color builtInDanger = UiTheme::builtIn().role("danger").face;
    const Color black = Color::black();
    struct Case {
        const char* what;
        const char* text;
        const char* error;  // "" for none
        std::function<void(const UiTheme::Parse&)> check;
    };
    const Case cases[] = {
        {"not JSON", "{", "theme.json: not valid JSON", [&](const UiTheme::Parse& p) {
             EXPECT_TRUE(near(p.plain.role("danger").face, builtInDanger));
             EXPECT_TRUE(near(p.highContrast.role("danger").face, builtInDanger));
         }},
        {"no themes", R"({"themes": []})", "theme.json: expected {\"themes\"", nullptr},
        {"a bad colour spoils its role only",
         R"({"themes": {"plain": {"danger": {"outlineWidth": 9, "face": "#12"}, "primary": {"face": "#000000"}}, "highContrast": {}}})",
         "theme.json: themes.plain.danger.face: expected a colour", [&](const UiTheme::Parse& p) {
             EXPECT_TRUE(near(p.plain.role("danger").face, builtInDanger));
             EXPECT_EQ(p.plain.role("danger").outlineWidth, UiTheme::builtIn().role("danger").outlineWidth);
             EXPECT_TRUE(near(p.plain.role("primary").face, black));
             EXPECT_TRUE(near(p.highContrast.role("primary").face, black)) << "high contrast starts from plain";
         }},
        {"a radius past the short side", R"({"themes": {"plain": {"card": {"radius": 3}}, "highContrast": {}}})",
         "themes.plain.card.radius: expected a number from 0 to 1", nullptr},
        {"an unknown field", R"({"themes": {"plain": {"card": {"glow": 1}}, "highContrast": {}}})",
         "themes.plain.card.glow: unknown field", nullptr},
        {"an unknown role", R"({"themes": {"plain": {"primery": {"face": "#000000"}}, "highContrast": {}}})",
         "themes.plain.primery: no such role", nullptr},
        {"a shadow's offset of one number", R"({"themes": {"plain": {"knob": {"shadow": {"offset": [1]}}}, "highContrast": {}}})",
         "themes.plain.knob.shadow.offset: expected [x, y]", nullptr},
        {"a card solid as a number", R"({"themes": {"plain": {}, "highContrast": {"card": {"opaque": 1}}}})",
         "themes.highContrast.card.opaque: expected true or false", nullptr},
        {"an unknown theme", R"({"themes": {"plain": {}, "highContrast": {}, "dark": {}}})", "themes.dark: no such theme", nullptr},
        {"no high-contrast theme", R"({"themes": {"plain": {"neutral": {"face": "#000000"}}}})",
         "themes.highContrast: missing; high contrast draws the UI in the plain theme",
         [&](const UiTheme::Parse& p) { EXPECT_TRUE(near(p.highContrast.role("neutral").face, black)); }},
        {"a whole file", R"({"themes": {"plain": {"reward": {"face": [0, 0, 0], "radius": 0.5, "shadow": {"softness": 2}}},
                                          "highContrast": {"reward": {"face": "#FFFFFF"}}}})",
         "", [&](const UiTheme::Parse& p) {
             EXPECT_TRUE(near(p.plain.role("reward").face, black));
             EXPECT_EQ(p.plain.role("reward").shadow.softness, 2.0f);
             EXPECT_TRUE(near(p.highContrast.role("reward").face, Color::white()));
             EXPECT_EQ(p.highContrast.role("reward").radius, 0.5f) << "the rest of the role from plain";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UiTheme::Parse parsed = UiTheme::parse(c.text, "theme.json");
        if (*c.error) {
            ASSERT_EQ(parsed.errors.size(), 1u);
            EXPECT_NE(parsed.errors[0].find(c.error), std::string::npos) << parsed.errors[0];
        } else {
            EXPECT_TRUE(parsed.errors.empty()) << parsed.errors[0];
        }
        if (c.check) c.check(parsed);
    }
}

TEST(UiTheme, AMissingFileIsLoggedAndAnUnknownRoleReadsAsNeutral) {
    pk::Log::clear();
    const UiTheme::Parse parsed = UiTheme::load("/nonexistent/Theme.json");
    EXPECT_TRUE(pk::Log::contains("/nonexistent/Theme.json: cannot be read; the built-in look is used"));
    EXPECT_TRUE(near(parsed.plain.role("primary").face, UiTheme::builtIn().role("primary").face));
    EXPECT_TRUE(near(parsed.plain.role("glowing").face, parsed.plain.role("neutral").face));
    EXPECT_TRUE(pk::Log::contains("UI theme: no role \"glowing\"; drawn as \"neutral\""));
    // Once per theme: asked again it is quiet, and a theme read afresh (as the next engine
    // reads it) says so again.
    pk::Log::clear();
    parsed.plain.role("glowing");
    EXPECT_FALSE(pk::Log::contains("no role \"glowing\""));
    UiTheme::load("/nonexistent/Theme.json").plain.role("glowing");
    EXPECT_TRUE(pk::Log::contains("UI theme: no role \"glowing\"; drawn as \"neutral\""));
}

// The game's file reads whole: every role's label reads on its face, held down too, at 4.5:1
// or more in the plain theme (and the built-in look it falls back to) and 7:1 in high
// contrast, where faces are solid and outlines no thinner; cards are solid and outlined.
TEST(UiTheme, TheGameThemeReadsWholeAndEveryLabelReadsOnItsFace) {
    const UiTheme::Parse parsed = UiTheme::load(kThemeFile);
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0];
    const struct {
        const char* what;
        const UiTheme& theme;
        double least;
    } themes[] = {{"plain", parsed.plain, 4.5}, {"built-in", UiTheme::builtIn(), 4.5}, {"high contrast", parsed.highContrast, 7.0}};
    for (const auto& t : themes) {
        for (const char* name : {"primary", "danger", "reward", "neutral", "disabled", "list", "field"}) {
            const pk::UiRole& r = t.theme.role(name);
            EXPECT_GE(contrast(r.face, r.text), t.least) << t.what << " " << name;
            EXPECT_GE(contrast(r.pressed, r.text), t.least) << t.what << " " << name << " held down";
        }
        EXPECT_GE(contrast(t.theme.role("card").face, t.theme.role("text").text), t.least) << t.what << " a label on a card";
    }
    for (const char* name : {"primary", "danger", "reward", "neutral", "disabled"}) {
        const pk::UiRole& r = parsed.highContrast.role(name);
        EXPECT_EQ(r.face.a, 1.0f) << name;
        EXPECT_GE(r.outlineWidth, parsed.plain.role(name).outlineWidth) << name;
    }
    for (const char* name : {"card", "list", "field", "track"}) {
        const pk::UiRole& r = parsed.highContrast.role(name);
        EXPECT_EQ(r.face.a, 1.0f) << name << " is not see-through";
        EXPECT_GT(r.outlineWidth, 0.0f) << name;
        EXPECT_GE(contrast(r.face, r.outline), 7.0) << name;
    }
    EXPECT_TRUE(parsed.highContrast.role("card").opaque);
    EXPECT_FALSE(parsed.plain.role("card").opaque);
    EXPECT_NE(parsed.plain.role("danger").face, parsed.highContrast.role("danger").face);
}

// Every role a screen file names is one the theme draws, and the controls whose colour the
// player reads first play the role of what they do. A label on a button's role-coloured face
// takes the role's text colour; one that gives its own still reads on that face in both themes.
TEST(ScreenRoles, EveryNamedRoleIsAThemeRoleAndTheControlsPlayWhatTheyDo) {
    const UiTheme::Parse themes = UiTheme::load(kThemeFile);
    auto hex = [](const std::string& h) {
        auto channel = [&](std::size_t i) { return std::stoi(h.substr(i, 2), nullptr, 16) / 255.0f; };
        return Color{channel(1), channel(3), channel(5), 1.0f};
    };
    std::map<std::string, std::string> roles;  // "File:path" -> role
    // `face`: the role of the button whose face `o` lies on, "" for none (or a face the screen colours).
    std::function<void(const pk::Json&, const std::string&, const std::string&, std::string)> walk =
        [&](const pk::Json& o, const std::string& file, const std::string& parent, std::string face) {
            const std::string path = parent.empty() ? o.value("name", "") : parent + "/" + o.value("name", "");
            const pk::Json components = o.value("components", pk::Json::array());
            for (const pk::Json& c : components)
                if (c.contains("role")) {
                    ASSERT_TRUE(c["role"].is_string()) << file << ":" << path;
                    const std::string role = c["role"].get<std::string>();
                    EXPECT_TRUE(UiTheme::builtIn().has(role)) << file << ":" << path << " names \"" << role << "\"";
                    roles[file + ":" + path] = role;
                }
            for (const pk::Json& c : components)
                if (c.value("type", "") == "Button" || c.value("type", "") == "HoldButton") {
                    bool coloured = false;
                    for (const pk::Json& i : components) coloured |= i.value("type", "") == "Image" && i.contains("color");
                    face = coloured ? "" : roles.count(file + ":" + path) ? roles[file + ":" + path] : "neutral";
                }
            for (const pk::Json& c : components)
                if (c.value("type", "") == "Text" && c.contains("color") && !face.empty()) {
                    const Color label = hex(c["color"].get<std::string>());
                    EXPECT_GE(contrast(label, themes.plain.role(face).face), 4.5) << file << ":" << path;
                    EXPECT_GE(contrast(label, themes.highContrast.role(face).face), 7.0) << file << ":" << path;
                }
            for (const pk::Json& child : o.value("children", pk::Json::array())) walk(child, file, path, face);
        };
    for (const auto& entry : std::filesystem::directory_iterator(std::string(PARKLINE_DATA_ROOT) + "/screens")) {
        std::ifstream in(entry.path());
        const pk::Json file = pk::Json::parse(in, nullptr, false);
        ASSERT_FALSE(file.is_discarded()) << entry.path();
        for (const pk::Json& top : file.value("objects", pk::Json::array())) walk(top, entry.path().stem().string(), "", "");
    }
    const std::pair<const char*, const char*> expected[] = {
        {"Controls:KestrelCanvas/Accelerator", "primary"}, {"Controls:KestrelCanvasRHS/Brake", "danger"},
        {"Controls:KestrelCanvas/Handbrake", "danger"},    {"ExitPanel:ExitPannel/Yes", "primary"},
        {"ExitPanel:ExitPannel/No", "danger"},             {"Settings:SettingsDialog/Close", "danger"},
        {"ResultScreens:WinScreen/Panel/RewardBtn", "reward"}, {"ResultScreens:LoseScreen/ReviveOffer/Watch", "reward"},
        {"FrontPage:Pages/CityPage/Play", "primary"},      {"AdOverlay:AdOverlay/Close", "danger"},
    };
    for (const auto& [where, role] : expected) EXPECT_EQ(roles[where], role) << where;
}

class ThemedPainting : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        UiTheme::Parse themes = UiTheme::load(kThemeFile);
        UiTheme::install(themes.plain, themes.highContrast);
        plain = themes.plain;
        high = themes.highContrast;
        // An engine with no scene of the game's: nothing but the test's widgets is drawn.
        engine = std::make_unique<pk::Engine>();
        canvas = &pk::create("TestCanvas");
    }
    void TearDown() override {
        UiTheme::install(UiTheme::builtIn(), UiTheme::builtIn());
        GameFixture::TearDown();
    }

    pk::SceneObject& button(const std::string& name, float x, const std::string& role) {
        pk::SceneObject& o = pk::create(name, canvas);
        auto& r = o.add<pk::RectTransform>();
        r.anchorMin = r.anchorMax = r.pivot = pk::Vec2(0.0f);
        r.sizeDelta = pk::Vec2(200.0f, 120.0f);
        r.anchoredPosition = pk::Vec2(x, 400.0f);
        o.add<pk::Image>();
        o.add<pk::Button>().role = role;
        return o;
    }
    // The colour the painter gives the middle of `o` this frame.
    Color painted(const pk::SceneObject& o) {
        pk::UiLayout layout;
        layout.compute(*engine, pk::Vec2(1920.0f, 1080.0f), pk::SafeInsets{});
        pk::UiPass pass;
        pass.begin(pk::Vec2(1920.0f, 1080.0f));
        painter.paint(pass, layout, nullptr, nullptr);
        const pk::UiNode* node = layout.find(&o);
        if (!node) return Color::clear();
        return pass.boxColourAt(node->rect.centre()).value_or(Color::clear());
    }

    // A child laid over the whole of `parent`.
    pk::SceneObject& over(pk::SceneObject& parent, const std::string& name) {
        pk::SceneObject& o = pk::create(name, &parent);
        auto& r = o.add<pk::RectTransform>();
        r.anchorMin = pk::Vec2(0.0f);
        r.anchorMax = pk::Vec2(1.0f);
        return o;
    }

    pk::SceneObject* canvas = nullptr;
    pk::UiPainter painter;
    UiTheme plain, high;
};

TEST_F(ThemedPainting, AButtonIsDrawnInTheRoleItNamesWhateverItIsCalled) {
    pk::SceneObject& exit = button("Exit", 0, "primary");
    pk::SceneObject& play = button("Play", 250, "danger");
    pk::SceneObject& close = button("Close", 500, "");
    pk::SceneObject& given = button("Claim", 750, "danger");
    given.get<pk::Image>()->setColor(Color{0.1f, 0.2f, 0.3f, 1.0f});
    pk::SceneObject& off = button("Next", 1000, "primary");
    off.get<pk::Button>()->interactable = false;
    pk::SceneObject& pedal = pk::create("Brake", canvas);
    pedal.add<pk::RectTransform>().sizeDelta = pk::Vec2(100.0f);
    pedal.add<pk::Image>();
    pedal.add<pk::HoldButton>().role = "reward";
    pedal.add<pk::Button>();  // a guide's listener on the pedal names no role of its own

    EXPECT_TRUE(near(painted(exit), plain.role("primary").face));
    EXPECT_TRUE(near(painted(play), plain.role("danger").face));
    EXPECT_TRUE(near(painted(close), plain.role("neutral").face)) << "no role is neutral, not danger for its name";
    EXPECT_TRUE(near(painted(given), Color{0.1f, 0.2f, 0.3f, 1.0f})) << "a colour given wins over the role";
    EXPECT_TRUE(near(painted(off), plain.role("disabled").face));
    EXPECT_TRUE(near(painted(pedal), plain.role("reward").face));
}

// A button's icon, and a label or icon with no colour (or plate) of its own on a button, are
// drawn in the text colour of the button's role (the dark one on plain's yellow reward) and
// follow the high-contrast switch; a colour the screen gives is kept, and an icon on a plate
// of its own or a label on a card takes the theme's label colour.
TEST_F(ThemedPainting, WhatIsOnAButtonTakesTheTextColourOfItsRole) {
    painter.setIcons(pk::IconSet::fromJsonText(R"({"icons": {"dot": [{"rect": [25, 25, 50, 50]}]}})", "test.json"));
    auto label = [&](pk::SceneObject& on, const std::string& name) -> pk::Text& {
        pk::Text& t = over(on, name).add<pk::Text>();
        t.setText(name);
        return t;
    };
    auto icon = [&](pk::SceneObject& on, const std::string& name) -> pk::SceneObject& {
        pk::SceneObject& o = over(on, name);
        o.add<pk::Image>().setIcon("dot");
        return o;
    };
    pk::SceneObject& home = button("Home", 1250, "danger");
    home.get<pk::Image>()->setIcon("dot");
    pk::SceneObject& reward = button("Double", 0, "reward");
    pk::SceneObject& bare = icon(reward, "Advert");
    bare.get<pk::Image>()->setColor(Color::clear());
    pk::SceneObject& plated = icon(button("Watch", 500, "reward"), "Badge");
    plated.get<pk::Image>()->setColor(Color{0.12f, 0.14f, 0.19f, 1.0f});
    const pk::Text& onFace = label(reward, "Amount");
    pk::Text& given = label(reward, "Price");
    given.setColor(Color{0.96f, 0.77f, 0.13f, 1.0f});
    pk::SceneObject& off = button("Locked", 250, "reward");
    off.get<pk::Button>()->interactable = false;
    const pk::Text& onOff = label(off, "Caption");
    pk::SceneObject& card = pk::create("Card", canvas);
    card.add<pk::RectTransform>().sizeDelta = pk::Vec2(300.0f);
    card.add<pk::Image>();
    const pk::Text& onCard = label(card, "Title");

    for (const UiTheme* theme : {&plain, &high}) {
        pk::Appearance::setHighContrast(theme == &high);
        SCOPED_TRACE(theme == &high ? "high contrast" : "plain");
        const Color text = theme->role("reward").text;
        EXPECT_TRUE(near(painted(home), theme->role("danger").text)) << "the button's own icon";
        EXPECT_TRUE(near(painted(bare), text));
        EXPECT_TRUE(near(pk::UiPainter::labelColour(onFace, UiTheme::active()), text));
        EXPECT_TRUE(near(painted(plated), theme->role("text").text)) << "on its own plate";
        EXPECT_TRUE(near(pk::UiPainter::labelColour(given, UiTheme::active()), given.color()));
        EXPECT_TRUE(near(pk::UiPainter::labelColour(onOff, UiTheme::active()), theme->role("disabled").text));
        EXPECT_TRUE(near(pk::UiPainter::labelColour(onCard, UiTheme::active()), theme->role("text").text));
    }
    EXPECT_GE(contrast(plain.role("reward").face, plain.role("reward").text), 4.5) << "not white on the yellow";
}

// A panel with no colour of its own is a card; one given white (the city page's backdrop once
// the city opens) is white, not the card it would be by default, and one given a see-through
// colour is drawn in it, solid in high contrast.
TEST_F(ThemedPainting, APanelGivenAColourKeepsItSolidInHighContrast) {
    auto panel = [&](const std::string& name, float x) -> pk::SceneObject& {
        pk::SceneObject& o = pk::create(name, canvas);
        auto& r = o.add<pk::RectTransform>();
        r.anchorMin = r.anchorMax = r.pivot = pk::Vec2(0.0f);
        r.sizeDelta = pk::Vec2(300.0f);
        r.anchoredPosition = pk::Vec2(x, 0.0f);
        o.add<pk::Image>();
        pk::create("Inside", &o);
        return o;
    };
    pk::SceneObject& card = panel("Card", 0);
    pk::SceneObject& bg = panel("Bg", 400);
    bg.get<pk::Image>()->setColor(Color::white());
    pk::SceneObject& own = panel("Dialog", 800);
    own.get<pk::Image>()->setColor(Color{0.1f, 0.2f, 0.3f, 0.8f});
    EXPECT_TRUE(near(painted(card), plain.role("card").face));
    EXPECT_TRUE(near(painted(bg), Color::white()));
    EXPECT_TRUE(near(painted(own), Color{0.1f, 0.2f, 0.3f, 0.8f}));
    // High contrast's cards are solid: a card's own colour keeps its hue and loses its see-through.
    pk::Appearance::setHighContrast(true);
    EXPECT_TRUE(near(painted(card), high.role("card").face));
    EXPECT_TRUE(near(painted(own), Color{0.1f, 0.2f, 0.3f, 1.0f}));
}

// The settings switch restyles the screen shown now: the next frame paints the high-contrast
// theme, no scene change, and switching back paints plain again.
TEST_F(ThemedPainting, TheHighContrastSwitchRepaintsTheNextFrame) {
    pk::SceneObject& exit = button("Exit", 0, "danger");
    ASSERT_TRUE(near(painted(exit), plain.role("danger").face));
    PlayerAids::set(PlayerAids::Aid::HighContrast, true);
    EXPECT_TRUE(pk::Appearance::highContrast());
    frames(1);
    EXPECT_TRUE(near(painted(exit), high.role("danger").face));
    PlayerAids::set(PlayerAids::Aid::HighContrast, false);
    frames(1);
    EXPECT_TRUE(near(painted(exit), plain.role("danger").face));
}

}  // namespace

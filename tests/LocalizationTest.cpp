// The localisation package and the language script: tables, locale switching, missing keys,
// malformed tables, and the first-launch language choice that holds the game paused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "frontend/LocalizationScript.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/StoredSettings.h"
#include "platform/engine/Time.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/localization/LocalizedText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scenes/SplashScene.h"

using pk::loc::Locale;
using pk::loc::LocalizationSettings;
using pk::loc::LocalizedText;

namespace {

// The identifiers double as the table file names (en.json, pt.json) and as the values kept under
// "Language", so the three have to change together.
const Locale kEn{"en", "English"};
const Locale kPt{"pt", "Português"};

// Counts over the whole log since it was last cleared, so a test that checks twice expects a
// running total: 1 after the first report, 2 after the second.
std::size_t errorsContaining(const std::string& part) {
    std::size_t n = 0;
    for (const auto& line : pk::Log::all())
        if (line.level == pk::Log::Level::Error && pk::contains(line.text, part)) ++n;
    return n;
}

// The engine is a plain member, so each test starts with one already running and only has to
// configure the localisation and step frames.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override { pk::Log::clear(); }

    // Only begins the initialisation: the tables arrive with the next frame, so a caller steps
    // frames(1) before it reads any translated text. English is added first because the first
    // locale is the one active until another is chosen.
    LocalizationSettings& configured(const std::string& folder = std::string(PARKLINE_DATA_ROOT) + "/texts") {
        auto& s = LocalizationSettings::current();
        s.setTableFolder(folder);
        s.addLocale(kEn);
        s.addLocale(kPt);
        s.initialize();
        return s;
    }
    // "unset" is written before the LocalizedText is added, which makes it the built text a
    // missing key falls back to. The tests can then tell "nothing written yet" from a translation.
    // Labels may be made before or after configured(); the running number keeps their names apart.
    pk::Text& label(const std::string& key) {
        auto& o = pk::create("Label" + std::to_string(++labels_));
        auto& t = o.add<pk::Text>();
        t.setText("unset");
        o.add<LocalizedText>().setKey(key);
        return t;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
    }

    pk::Engine engine;
    int labels_ = 0;
};

TEST_F(LocalizationTest, TablesLoadAfterAFrameAndEveryKeyExistsInBothLocales) {
    auto& s = configured();
    int done = 0;
    s.onInitialized([&] { ++done; });
    EXPECT_FALSE(s.isInitialized()) << "initialisation must not complete inside the call that began it";
    EXPECT_TRUE(s.isInitializing());
    frames(1);
    ASSERT_TRUE(s.isInitialized());
    EXPECT_EQ(done, 1);
    s.onInitialized([&] { ++done; });  // already done: told at once
    EXPECT_EQ(done, 2);
    // Three more frames would show a callback being told a second time.
    frames(3);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(s.selectedLocale(), kEn) << "the first available locale is active until one is chosen";
    EXPECT_EQ(errorsContaining("Text table"), 0u);

    // The files are read here directly rather than through the settings, so the comparison does
    // not depend on which locale is active.
    const auto en = pk::loc::StringTable::fromFile(std::string(PARKLINE_DATA_ROOT) + "/texts/en.json");
    const auto pt = pk::loc::StringTable::fromFile(std::string(PARKLINE_DATA_ROOT) + "/texts/pt.json");
    ASSERT_TRUE(en.loaded() && pt.loaded());
    EXPECT_EQ(en.size(), pt.size());
    for (const char* key : {"menu.play", "settings.title", "settings.language", "panel.levels", "loading.practice"}) {
        // These two are assertions because the next line reads through both pointers. That line
        // compares the wording, so a Portuguese entry left equal to the English one fails.
        ASSERT_NE(en.find(key), nullptr) << key;
        ASSERT_NE(pt.find(key), nullptr) << key;
        EXPECT_NE(*en.find(key), *pt.find(key)) << key;
    }
    EXPECT_EQ(*en.find("loading.practice"), "Improve Your Skills");
}

// What a player reads on the screens comes from the text tables in both languages: every
// worded label of a screen file carries a key both tables have. The few that do not are
// names (the game's, the brands'), the language panel written in both languages, and labels
// their code fills (a list's title from its key, the level label the result screens spell).
TEST_F(LocalizationTest, EveryWordedLabelOfTheScreensHasAKeyInBothTables) {
    const auto en = pk::loc::StringTable::fromFile(std::string(PARKLINE_DATA_ROOT) + "/texts/en.json");
    const auto pt = pk::loc::StringTable::fromFile(std::string(PARKLINE_DATA_ROOT) + "/texts/pt.json");
    // Full paths from a file's top object down, joined by "/" as the walk below builds them. A
    // label that is renamed or moved in a screen file no longer matches its entry here and is then
    // required to have a key.
    const std::set<std::string> unkeyed = {
        "Splash/Logo",              "BadgeTolva/Label",        "BadgeVireo/Label",
        "BadgeOxbow/Label",         "LanguageSelection/Title", "LanguageSelection/English",
        "LanguageSelection/Portugese", "LevelList/Title",      "WinScreen/Panel/LevelNum",
        "LoseScreen/Header/LevelNum", "LoseScreen/ReplayControls/Pause/Text", "LoseScreen/ReplayControls/View/Text"};
    int labels = 0;
    for (auto& entry : std::filesystem::directory_iterator(std::string(PARKLINE_DATA_ROOT) + "/screens")) {
        std::ifstream in(entry.path());
        // With exceptions switched off a broken file comes back as a discarded value, so the
        // failure can name the file.
        const auto file = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(file.is_discarded()) << entry.path();
        // Held in a std::function so that it can call itself for the children. Text and key are
        // collected from all of an object's components before anything is judged, so the order of
        // the components does not matter.
        std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& o,
                                                                               const std::string& at) {
            // A top object "LevelList" has the path "LevelList", and its child "Title" gets
            // "LevelList/Title".
            const std::string path = at.empty() ? o.value("name", "") : at + "/" + o.value("name", "");
            std::string text, key;
            bool localized = false;
            for (const auto& c : o.value("components", nlohmann::json::array())) {
                if (c.value("type", "") == "Text") text = c.value("text", "");
                if (c.value("type", "") == "LocalizedText") {
                    localized = true;
                    key = c.value("key", "");
                }
            }
            // Two letters or more count as words: "Play" has four, while "12" or "x2" is left out
            // as a number or a sign. The cast is needed because the bytes of accented UTF-8
            // letters can be negative as char, which isalpha does not accept.
            const bool worded = std::count_if(text.begin(), text.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }) >= 2;
            if (worded && !unkeyed.count(path)) {
                ++labels;
                EXPECT_TRUE(localized) << entry.path().filename() << ": " << path << " \"" << text << "\" has no key";
                // Without a LocalizedText the key is still empty, and looking it up would only add
                // two failures to the one already reported.
                if (localized) {
                    EXPECT_NE(en.find(key), nullptr) << path << ": " << key;
                    EXPECT_NE(pt.find(key), nullptr) << path << ": " << key;
                }
            }
            for (const auto& child : o.value("children", nlohmann::json::array())) walk(child, path);
        };
        for (const auto& top : file.value("objects", nlohmann::json::array())) walk(top, "");
    }
    // A floor against passing on nothing: if the folder were empty or the field names in the
    // screen files changed, the walk would check no label and report no failure.
    EXPECT_GE(labels, 40);
}

// The two labels are made before the settings are configured, so this also covers texts that wait
// for their tables.
TEST_F(LocalizationTest, SwitchingLocaleRewritesEveryLocalizedText) {
    auto& play = label("menu.play");
    auto& title = label("settings.title");
    auto& s = configured();
    EXPECT_EQ(play.text(), "unset") << "nothing is written before the tables are in";
    frames(1);
    EXPECT_EQ(play.text(), "Play");
    EXPECT_EQ(title.text(), "Settings");

    int notices = 0;
    // Registered after the first locale is in force, so the count holds only the switches made
    // below: one for Portuguese, none for choosing it again.
    s.onSelectedLocaleChanged([&](const Locale&) { ++notices; });
    s.setSelectedLocale(kPt);
    EXPECT_EQ(play.text(), "Jogar");
    EXPECT_EQ(title.text(), "Definições");
    s.setSelectedLocale(kPt);  // the active one again
    EXPECT_EQ(notices, 1);

    // A locale that was never added is refused: the active one stays and one error is logged.
    s.setSelectedLocale(Locale{"fr", "Français"});
    EXPECT_EQ(s.selectedLocale(), kPt);
    EXPECT_EQ(errorsContaining("\"fr\" is not one of the available locales"), 1u);

    // A text made after the switch, and one brought back after being hidden, show the active locale.
    auto& late = label("menu.back");
    // No frame is stepped between making the label and reading it: with the tables in, setting the
    // key writes the text at once.
    EXPECT_EQ(late.text(), "Voltar");
    // The switch happens while the title is hidden, and its text is read straight after it is
    // shown again, with no frame between.
    title.object().setActive(false);
    s.setSelectedLocale(kEn);
    title.object().setActive(true);
    EXPECT_EQ(title.text(), "Settings");
    EXPECT_EQ(late.text(), "Back");
}

TEST_F(LocalizationTest, ChoiceMadeBeforeInitialisationIsAppliedWhenItCompletes) {
    auto& play = label("menu.play");
    auto& s = configured();
    // The package is still initialising, so the choice is remembered and nothing is written until
    // the frame that completes it. Portuguese then takes the place of the default first locale.
    s.setSelectedLocale(kPt);
    EXPECT_EQ(play.text(), "unset");
    frames(1);
    EXPECT_EQ(play.text(), "Jogar");
}

TEST_F(LocalizationTest, MissingKeyShowsTheBuiltTextAndIsLoggedOnce) {
    auto& missing = label("menu.noSuchKey");
    auto& s = configured();
    frames(1);
    EXPECT_EQ(missing.text(), "unset") << "the text it was built with";
    // Two switches and a refresh look the same missing key up again, yet the log must still hold
    // the single error of the first time.
    s.setSelectedLocale(kPt);
    s.setSelectedLocale(kEn);
    missing.object().get<LocalizedText>()->refresh();
    EXPECT_EQ(errorsContaining("No text for key \"menu.noSuchKey\""), 1u);

    // A new key that is present clears the report; going back to a missing one logs again.
    auto* lt = missing.object().get<LocalizedText>();
    lt->setKey("menu.play");
    EXPECT_EQ(missing.text(), "Play");
    // The label shows "Play" at this point, so the check for "unset" below proves that the built
    // text was kept aside and not overwritten by the translation.
    lt->setKey("menu.noSuchKey");
    EXPECT_EQ(errorsContaining("No text for key \"menu.noSuchKey\""), 2u);
    EXPECT_EQ(missing.text(), "unset") << "not the last language's text";
}

TEST_F(LocalizationTest, MalformedTablesAreLoggedAndFallBackToKeys) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file at all
        const char* expectedLog;
        const char* play;  // what "menu.play" shows
    };
    // No row leaves a usable "menu.play", so each expects the key itself to be shown. The empty
    // object is a valid table with no entries and therefore names no error.
    const Case cases[] = {
        {"not JSON", "{\"menu.play\": \"Play\",", "is not valid JSON", "menu.play"},
        {"an array", "[\"Play\"]", "must be an object", "menu.play"},
        {"a text", "\"Play\"", "must be an object", "menu.play"},
        {"no file", nullptr, "cannot be read", "menu.play"},
        {"an entry that is not text", "{\"menu.play\": 7, \"menu.back\": \"Back\"}", "is not text; skipped", "menu.play"},
        {"empty object", "{}", nullptr, "menu.play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pk::Log::clear();
        // A new folder for each row, so that the "no file" row cannot find an en.json written by
        // the row before it. It is declared before the engine and so outlives it.
        TempFolder folder;
        if (c.content) std::ofstream(folder.path() / "en.json") << c.content;
        // Each row runs on an engine of its own, and the settings are asked for only once it
        // exists. The frame below is stepped on this engine, not on the fixture's.
        pk::Engine local;
        auto& s = LocalizationSettings::current();
        s.setTableFolder(folder.path().string());
        s.addLocale(kEn);
        s.initialize();
        auto& o = pk::create("Label");
        auto& text = o.add<pk::Text>();
        // This text is given no words of its own, so the key is what remains to show. The key is
        // assigned to the field directly and takes effect with the frame below.
        o.add<LocalizedText>().key = "menu.play";
        // A caption built with a text of its own falls back to it, not to the key.
        auto& captioned = pk::create("Caption").add<pk::Text>();
        captioned.setText("PLAY");
        captioned.object().add<LocalizedText>().key = "menu.play";
        local.frame(1.0 / 60.0);
        EXPECT_TRUE(s.isInitialized());
        EXPECT_EQ(text.text(), c.play);
        // Where the key would be shown, the caption keeps its own "PLAY"; a row whose table did
        // hold the entry would expect the translation in both texts.
        EXPECT_EQ(captioned.text(), std::string(c.play) == "menu.play" ? "PLAY" : c.play);
        if (c.expectedLog) {
            EXPECT_EQ(errorsContaining(c.expectedLog), 1u);
        }
        // Picks out the one row named "an entry that is not text", whose table also holds a good
        // "menu.back".
        if (pk::contains(c.name, "entry")) {
            EXPECT_EQ(s.text("menu.back"), "Back") << "good entries are kept";
        }
    }
}

// --- the language script ------------------------------------------------------------------

class LanguageScriptTest : public ::testing::Test {
protected:
    // No engine is made here: a test first writes what an earlier run would have stored, then
    // calls launch().
    void SetUp() override {
        pk::Log::clear();
        openStore();
    }
    // The engine goes first, while the store it may still use is in place; the store is then
    // detached before the fixture frees it.
    void TearDown() override {
        engine.reset();
        pk::StoredSettings::setCurrent(nullptr);
    }
    // The fixture owns the store and the settings get a bare pointer to it, which is why TearDown
    // clears that pointer.
    void openStore() {
        store = std::make_unique<pk::StoredSettings>((folder.path() / "settings.db").string());
        pk::StoredSettings::setCurrent(store.get());
    }
    // A fresh run of the game: a menu-like scene holding the script and its panel, and a
    // level scene to move to.
    void launch() {
        // Assigning the new engine directly would build it while the old one still lived; the
        // reset makes sure that the old run has ended first.
        engine.reset();
        engine = std::make_unique<pk::Engine>();
        // The builder runs again whenever the menu is loaded, so a reload brings a new panel and a
        // second script that has to give way to the live one.
        engine->addScene("Menu", [](pk::Scene&) {
            auto& canvas = pk::create("Canvas");
            scenes::buildLocalization(canvas);
        });
        engine->addScene("Level", [](pk::Scene&) { pk::create("Ground"); });
        engine->loadSceneNow(0);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(1.0 / 60.0);
    }
    // Looked up afresh at each call, so after a reload it is the new panel that is returned. The
    // menu scene must be the one loaded, as the result is not checked for null.
    pk::SceneObject& panel() { return *engine->findPath("Canvas/LanguageSelection"); }

    TempFolder folder;
    std::unique_ptr<pk::StoredSettings> store;
    std::unique_ptr<pk::Engine> engine;
};

TEST_F(LanguageScriptTest, FirstLaunchHoldsTimeStillUntilALanguageIsPressed) {
    struct Case {
        const char* button;
        const char* stored;
        Locale locale;
    };
    for (const Case& c : {Case{"English", "en", kEn}, Case{"Portugese", "pt", kPt}}) {
        SCOPED_TRACE(c.button);
        // Clears the language stored by the row before, so that each row is a first launch again.
        store->deleteAll();
        launch();
        // Half a second of frames at a time scale of 0: the package still finishes initialising,
        // while the game waits for the player.
        frames(30);
        ASSERT_TRUE(LocalizationScript::Instance);
        EXPECT_TRUE(LocalizationSettings::current().isInitialized());
        EXPECT_EQ(pk::Time::timeScale(), 0.0);
        EXPECT_TRUE(panel().activeInHierarchy());
        EXPECT_FALSE(LocalizationScript::Instance->selectLanguage);
        EXPECT_FALSE(store->hasKey("Language"));

        // The press takes full effect within the click, so everything below is checked without
        // another frame.
        ASSERT_TRUE(panel().find(c.button)->get<pk::Button>()->click());
        EXPECT_EQ(store->getString("Language"), c.stored);
        EXPECT_EQ(pk::Time::timeScale(), 1.0);
        EXPECT_FALSE(panel().activeSelf());
        EXPECT_TRUE(LocalizationScript::Instance->selectLanguage);
        EXPECT_EQ(LocalizationSettings::current().selectedLocale(), c.locale);
    }
}

TEST_F(LanguageScriptTest, LaterLaunchAppliesTheStoredLanguageAsSoonAsThePackageIsReady) {
    struct Case {
        const char* stored;
        bool applied;
        const char* locale;
    };
    // A regional code is matched by its language: "pt-BR" selects "pt". A value that matches no
    // locale leaves the game paused with the panel up, as on a first launch.
    const Case cases[] = {
        {"pt", true, "pt"}, {"en", true, "en"}, {"pt-BR", true, "pt"}, {"en-GB", true, "en"},
        {"xx", false, ""},  {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store->deleteAll();
        store->setString("Language", c.stored);
        launch();
        frames(1);  // start: paused, the package still initialising
        EXPECT_EQ(pk::Time::timeScale(), 0.0);
        frames(1);  // ready: applied on this frame
        EXPECT_EQ(LocalizationScript::Instance->selectLanguage, c.applied);
        EXPECT_EQ(pk::Time::timeScale(), c.applied ? 1.0 : 0.0);
        EXPECT_EQ(panel().activeSelf(), !c.applied);
        if (c.applied) {
            EXPECT_EQ(LocalizationSettings::current().selectedLocale().identifier, c.locale);
        }
        // An applied choice is written back in its short form, so "pt-BR" becomes "pt", while an
        // unmatched value such as "xx" stays as it was stored.
        EXPECT_EQ(store->getString("Language"), c.applied ? std::string(c.locale) : std::string(c.stored));
    }
}

TEST_F(LanguageScriptTest, ScriptSurvivesSceneChangesAndAReloadMakesNoSecond) {
    store->setString("Language", "pt");
    launch();
    frames(2);
    // Kept as a bare pointer to compare identity: after each scene change the live script must be
    // this same object, not an equal one made anew.
    LocalizationScript* first = LocalizationScript::Instance.get();
    ASSERT_NE(first, nullptr);

    engine->loadScene("Level");
    frames(2);
    EXPECT_EQ(LocalizationScript::Instance.get(), first);
    EXPECT_EQ(pk::Time::timeScale(), 1.0);

    engine->loadScene("Menu");
    frames(3);
    EXPECT_EQ(engine->all<LocalizationScript>(true).size(), 1u);
    EXPECT_EQ(LocalizationScript::Instance.get(), first);
    EXPECT_EQ(pk::Time::timeScale(), 1.0) << "a reloaded menu must not pause the game again";
    EXPECT_FALSE(panel().activeSelf());
    // The reloaded panel still answers to the live script.
    first->selectLanguage = false;
    panel().find("English")->get<pk::Button>()->click();  // hidden: cannot be pressed
    EXPECT_FALSE(first->selectLanguage);
    // Called directly, the script still switches the locale and stores "en" over the earlier "pt".
    first->English();
    EXPECT_EQ(LocalizationSettings::current().selectedLocale(), kEn);
    EXPECT_EQ(store->getString("Language"), "en");
}

TEST_F(LanguageScriptTest, MenuReloadedBeforeAChoiceHandsTheNewPanelToTheLiveScript) {
    // Nothing has been stored, so the script is still waiting for a choice when the menu is loaded
    // for the second time.
    launch();
    frames(3);
    LocalizationScript* first = LocalizationScript::Instance.get();
    engine->loadScene("Menu");
    frames(2);
    ASSERT_EQ(engine->all<LocalizationScript>(true).size(), 1u);
    ASSERT_TRUE(panel().activeInHierarchy()) << "the player still has to choose";
    // This button belongs to the second panel, built after the script. The flag checked on `first`
    // shows that the press reached the surviving script and not the one dropped in the reload.
    ASSERT_TRUE(panel().find("Portugese")->get<pk::Button>()->click());
    EXPECT_TRUE(first->selectLanguage);
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_EQ(store->getString("Language"), "pt");
    EXPECT_EQ(pk::Time::timeScale(), 1.0);
}

}  // namespace

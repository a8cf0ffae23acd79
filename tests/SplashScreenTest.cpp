// The splash: sounds from the intro's events, the tap armed by sound 1, the menu load on a
// held touch, and the sound player it leaves to the menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "core/AudioManager.h"
#include "frontend/SplashScreen.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/StoredSettings.h"
#include "platform/engine/Time.h"
#include "platform/localization/StringTable.h"
#include "platform/ui/Text.h"
#include "scenes/SplashScene.h"
#include "sounds/GameSounds.h"

namespace {

class SplashScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        pk::Log::clear();
        store = std::make_unique<pk::StoredSettings>((folder.path() / "settings.db").string());
        pk::StoredSettings::setCurrent(store.get());
    }
    void TearDown() override {
        engine.reset();
        pk::StoredSettings::setCurrent(nullptr);
    }
    // The splash at build index 0 and a stand-in menu, as the game's build list orders them.
    void launch() {
        engine = std::make_unique<pk::Engine>();
        engine->addScene("Splash", scenes::buildSplash);
        engine->addScene("MainMenu", [](pk::Scene&) { pk::create("Menu"); });
        engine->loadSceneNow(0);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(1.0 / 60.0);
    }
    SplashScreen& splash() { return *engine->find("Splash")->get<SplashScreen>(); }
    // Frames until the tap is armed; the count of frames run.
    int runUntilTap() {
        for (int n = 1; n <= 600; ++n) {
            frames(1);
            if (splash().tap) return n;
        }
        ADD_FAILURE() << "sound 1 never came";
        return -1;
    }
    std::vector<std::string> played() {
        std::vector<std::string> names;
        for (const auto& h : splash().audioSource->history())
            if (h.action == "play") names.push_back(h.clip);
        return names;
    }

    TempFolder folder;
    std::unique_ptr<pk::StoredSettings> store;
    std::unique_ptr<pk::Engine> engine;
};

// The screen file names its clips; how long each lasts is the length of the sound made for it.
TEST_F(SplashScreenTest, ItsClipsLastAsLongAsTheirSounds) {
    launch();
    const std::vector<std::string> names{"IntroWhoosh", "IntroChime", "IntroEngine"};
    ASSERT_EQ(splash().audioClips.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(splash().audioClips[i]->name, names[i]);
        EXPECT_DOUBLE_EQ(splash().audioClips[i]->length, sounds::makeSound(names[i]).seconds());
    }
}

TEST_F(SplashScreenTest, TouchBeforeSoundOneDoesNothingAndAfterItLoadsTheMenu) {
    launch();
    pk::Input::setPointer(true);
    frames(30);  // a touch during the intro, before sound 1
    pk::Input::setPointer(false);
    frames(2);
    EXPECT_FALSE(splash().tap);
    EXPECT_EQ(engine->activeSceneName(), "Splash");
    EXPECT_EQ(played(), std::vector<std::string>{"IntroWhoosh"});

    runUntilTap();
    EXPECT_EQ(played(), (std::vector<std::string>{"IntroWhoosh", "IntroChime"}));
    frames(30);  // armed, but nobody touches
    EXPECT_EQ(engine->activeSceneName(), "Splash");

    pk::Input::setPointer(true);
    frames(2);  // the held touch asks for the menu; it replaces the splash the frame after
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
    EXPECT_EQ(engine->find("Splash"), nullptr);
    EXPECT_EQ(pk::Time::timeScale(), 1.0);
}

TEST_F(SplashScreenTest, TouchHeldFromBeforeLeavesOnTheFirstFrameAfterSoundOne) {
    launch();
    pk::Input::setPointer(true);
    runUntilTap();
    EXPECT_EQ(engine->activeSceneName(), "Splash");
    frames(1);  // the first frame after: the load is asked for
    EXPECT_EQ(engine->activeSceneName(), "Splash") << "a synchronous load lands at the next frame";
    frames(1);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
}

TEST_F(SplashScreenTest, WithSoundOffTheIntroIsSilentButTheTapStillWorks) {
    store->setFloat("sVol", 0.0f);
    launch();
    runUntilTap();
    frames(120);  // past sound 2
    EXPECT_TRUE(played().empty());
    EXPECT_FALSE(splash().audioSource->isPlaying());
    pk::Input::setPointer(true);
    frames(2);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
}

TEST_F(SplashScreenTest, SoundsReplaceEachOtherOnTheOneSource) {
    launch();
    runUntilTap();
    frames(70);  // past sound 2 (1 s after sound 1)
    EXPECT_EQ(played(), (std::vector<std::string>{"IntroWhoosh", "IntroChime", "IntroEngine"}));
    EXPECT_EQ(splash().audioSource->clipName(), "IntroEngine");
    // An index the clips lack is logged and plays nothing, and does not arm or disarm the tap.
    splash().playsound(7);
    EXPECT_TRUE(pk::Log::contains("has no sound 7"));
    EXPECT_EQ(played().size(), 3u);
    EXPECT_TRUE(splash().tap);
}

TEST_F(SplashScreenTest, SoundPlayerIsMadeOnceAndSurvivesIntoTheMenu) {
    launch();
    ASSERT_TRUE(AudioManager::Instance);
    AudioManager* player = AudioManager::Instance.get();
    pk::Input::setPointer(true);
    runUntilTap();
    frames(3);
    ASSERT_EQ(engine->activeSceneName(), "MainMenu");
    EXPECT_EQ(AudioManager::Instance.get(), player);
    EXPECT_EQ(engine->all<AudioManager>(true).size(), 1u);

    // A splash loaded while a sound player is live makes no second one.
    engine->loadScene("Splash");
    frames(2);
    EXPECT_EQ(engine->all<AudioManager>(true).size(), 1u);
}

TEST_F(SplashScreenTest, SplashUndoesAPauseLeftByAnEarlierScene) {
    engine = std::make_unique<pk::Engine>();
    engine->addScene("Splash", scenes::buildSplash);
    engine->addScene("MainMenu", [](pk::Scene&) { pk::create("Menu"); });
    pk::Time::setTimeScale(0.0);
    engine->loadSceneNow(0);
    EXPECT_EQ(pk::Time::timeScale(), 1.0);
    EXPECT_GT(runUntilTap(), 0) << "the intro runs in scaled time";
}

// "Touch to start" reads in the stored language from the second launch on; the first launch,
// before any choice, reads in the first locale.
TEST_F(SplashScreenTest, TouchToStartIsInTheStoredLanguage) {
    const struct {
        const char* stored;  // nullptr: the first launch
        const char* table;
    } cases[] = {{nullptr, "en"}, {"pt", "pt"}, {"en", "en"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "first launch");
        const auto table = pk::loc::StringTable::fromFile(std::string(PARKLINE_DATA_ROOT) + "/texts/" + c.table + ".json");
        ASSERT_NE(table.find("splash.touch"), nullptr);
        store->deleteAll();
        if (c.stored) store->setString("Language", c.stored);
        engine.reset();
        launch();
        frames(2);
        EXPECT_EQ(engine->findPath("Splash/TouchToStart")->get<pk::Text>()->text(), *table.find("splash.touch"));
    }
}

}  // namespace

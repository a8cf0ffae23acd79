// The sound player: stored volumes, the on/off comparison, music per scene, the vehicle level.
#include <cmath>

#include "GameFixture.h"
#include "services/AppOpenAdManager.h"

namespace {

class AudioManagerTest : public GameFixture {
protected:
    AudioManager& player() { return *AudioManager::Instance; }
    // Index 0 plays music and follows "mVol"; 1 plays effects and 2 the interface sounds, and both
    // follow "sVol". at() throws on a bad index instead of reading past the end.
    pk::AudioSource& source(int i) { return *player().audios.at(i); }
    // Reads the mixer's vehicle level in decibels. If the parameter is missing the check fails and
    // 0 comes back, which is also the value for full volume.
    float kestrel() {
        float db = 0;
        EXPECT_TRUE(player().Kestrel_Audio->getFloat("KestrelVolume", db));
        return db;
    }
};

TEST_F(AudioManagerTest, FirstRunStartsMutedAndStoresTheAuthoredVolumes) {
    const int requestsBefore = AppOpenAdManager::Instance().loadRequests;
    launch();
    EXPECT_EQ(AppOpenAdManager::Instance().loadRequests, requestsBefore + 1) << "asks for an app-open advert";
    ASSERT_EQ(player().audios.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(source(i).mute) << "source " << i;
    // Muting leaves volume() untouched, so the stored values can be compared with the sources even
    // though all three are silent.
    EXPECT_FLOAT_EQ(store->getFloat("sVol"), source(1).volume());
    EXPECT_FLOAT_EQ(store->getFloat("mVol"), source(0).volume());
}

TEST_F(AudioManagerTest, StoredVolumesAreAppliedAtCreation) {
    // Stored before launch(), since the player applies them when it is created.
    store->setFloat("sVol", 0.25f);
    store->setFloat("mVol", 0.0f);
    launch();
    EXPECT_FALSE(source(1).mute);
    EXPECT_FALSE(source(2).mute);
    EXPECT_TRUE(source(0).mute);
    EXPECT_FLOAT_EQ(source(1).volume(), 0.25f);
    EXPECT_FLOAT_EQ(source(2).volume(), 0.25f);
    EXPECT_FLOAT_EQ(source(0).volume(), 0.0f);
}

TEST_F(AudioManagerTest, OnMeansAtLeastAHundredthInDoublePrecision) {
    launch();
    // 0.01f is really about 0.0099999998, so compared in double precision it lies just below 0.01
    // and counts as off. A comparison in float would call it on.
    const struct {
        float stored;
        bool on;
    } cases[] = {{0.01f, false}, {0.0100001f, true}, {0.0f, false}, {1.0f, true}, {0.5f, true}};
    for (auto c : cases) {
        store->setFloat("sVol", c.stored);
        store->setFloat("mVol", c.stored);
        EXPECT_EQ(player().isSoundOn(), c.on) << c.stored;
        EXPECT_EQ(player().isMusicOn(), c.on) << c.stored;
    }
    // A missing key reads as off, the same as a stored zero.
    store->deleteKey("sVol");
    EXPECT_FALSE(player().isSoundOn());
}

TEST_F(AudioManagerTest, VehicleLevelFollowsTheStoredEffectsVolume) {
    const struct {
        float volume;
        // The level is 20 x log10(volume): 0.5 gives about -6.02 dB and 0.1 gives -20 dB.
        float db;
    } cases[] = {{1.0f, 0.0f}, {0.5f, -6.0206f}, {0.1f, -20.0f}, {0.01f, -40.0f}};
    for (auto c : cases) {
        store->setFloat("sVol", c.volume);
        launch();
        frames(1);
        EXPECT_NEAR(kestrel(), c.db, 1e-3) << c.volume;
    }
    // The logarithm of zero is minus infinity, which reaches the mixer unclamped and has to count
    // as silent there.
    player().applyVehicleSoundLevel(0.0f);
    EXPECT_TRUE(std::isinf(kestrel()));
    EXPECT_TRUE(pk::AudioMixer::isSilent(kestrel()));
}

TEST_F(AudioManagerTest, EffectsCutEachOtherAndButtonClicksOverlap) {
    launch();
    player().PlayAudio(player().Win);
    player().PlayAudio(player().gameOver);
    EXPECT_EQ(source(1).clipName(), "gameOver");
    // The running clip is stopped before the next starts, so the stop entry still names Win.
    EXPECT_EQ(source(1).history(), (std::vector<pk::AudioSource::HistoryEntry>{{"play", "Win"}, {"stop", "Win"}, {"play", "gameOver"}}));

    player().PlayUIAudio(player().cargo);
    player().ButtonClick();
    player().ButtonClick();
    EXPECT_EQ(source(2).clipName(), "cargo") << "a click is an overlay";
    EXPECT_TRUE(source(2).isClipPlaying());
    EXPECT_EQ(source(2).oneShotsPlaying(), 2);
}

TEST_F(AudioManagerTest, MusicSwitchesOncePerKindOfScene) {
    launch();
    frames(1);
    EXPECT_EQ(source(0).clipName(), "bGMusic");
    // Counts starts in the history, so restarting the same clip would show up even though
    // clipName() stays the same.
    auto plays = [&] {
        int n = 0;
        for (auto& h : source(0).history()) n += h.action == "play";
        return n;
    };
    EXPECT_EQ(plays(), 1);
    player().soundchange();
    EXPECT_EQ(plays(), 1) << "the menu tune is not restarted";

    engine->loadScene(1);
    frames(1);
    player().soundchange();
    EXPECT_EQ(source(0).clipName(), "relaxmusic");
    engine->loadScene(2);
    frames(1);
    player().soundchange();
    EXPECT_EQ(plays(), 2) << "level to level keeps the driving tune";
    engine->loadScene("MainMenu");
    // No soundchange() call here: returning to the menu switches the tune by itself within these
    // frames.
    frames(2);
    EXPECT_EQ(source(0).clipName(), "bGMusic");
    EXPECT_EQ(plays(), 3);
}

TEST_F(AudioManagerTest, APlayerWithTooFewSourcesIsReportedNotFatal) {
    launch(1);
    // The single source is added before the player, so the player finds one where it needs three.
    pk::instantiate(pk::Template{"Broken", [](pk::SceneObject& root) {
                                     root.add<pk::AudioSource>();
                                     root.add<AudioManager>();
                                 }});
    EXPECT_TRUE(pk::Log::contains("has 1 audio sources; it needs 3"));
    // There is nothing to compare after these calls. The check is that they return, with a null
    // clip as well.
    player().PlayAudio(nullptr);
    player().ButtonClick();
    player().soundchange();
}

}  // namespace

// Audio sources, the process-wide audio log and mixer levels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace {

using Entry = pk::AudioSource::HistoryEntry;

int errorsSince(std::size_t& cursor, const std::string& containing) {
    int n = 0;
    for (const auto& line : pk::Log::since(cursor))
        if (line.level == pk::Log::Level::Error && line.text.find(containing) != std::string::npos) ++n;
    return n;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { pk::AudioLog::clear(); }
    void TearDown() override { pk::Time::setTimeScale(1.0); }
    void frames(int n, double dt = 0.25) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    pk::Engine engine;
};

TEST_F(AudioTest, PlayCutsWhatWasPlayingAndRestartsFromTheTop) {
    auto& menu = pk::create("Menu");
    auto& source = pk::create("Music", &menu).add<pk::AudioSource>();
    source.clip = pk::makeClip("theme", 10.0);
    source.play();
    frames(2);
    EXPECT_DOUBLE_EQ(source.time(), 0.5);
    source.play();
    EXPECT_DOUBLE_EQ(source.time(), 0.0);
    source.clip = pk::makeClip("garage", 10.0);
    source.play();
    EXPECT_EQ(source.history(), (std::vector<Entry>{{"play", "theme"},
                                                    {"stop", "theme"},
                                                    {"play", "theme"},
                                                    {"stop", "theme"},
                                                    {"play", "garage"}}));
    EXPECT_EQ(pk::AudioLog::count("Menu/Music", "play", ""), 3);
    EXPECT_EQ(pk::AudioLog::entries().back(), (pk::AudioLog::Entry{"Menu/Music", "play", "garage"}));
}

TEST_F(AudioTest, OneShotsOverlapAndLeaveTheClipAlone) {
    auto& source = pk::create("Hud").add<pk::AudioSource>();
    source.clip = pk::makeClip("engine", 5.0);
    source.play();
    const auto click = pk::makeClip("click", 0.3);
    source.playOneShot(click);
    frames(1);
    source.playOneShot(click, 0.5f);
    EXPECT_EQ(source.oneShotsPlaying(), 2);
    EXPECT_EQ(source.clipName(), "engine");
    source.play();  // restarting the clip does not cut the overlays
    EXPECT_EQ(source.oneShotsPlaying(), 2);
    frames(1);  // the first click has run 0.5 s, the second 0.25 s
    EXPECT_EQ(source.oneShotsPlaying(), 1);
    frames(1);
    EXPECT_EQ(source.oneShotsPlaying(), 0);
    EXPECT_TRUE(source.isClipPlaying());
    EXPECT_EQ(pk::AudioLog::count("Hud", "oneshot", "click"), 2);
    EXPECT_EQ(pk::AudioLog::count("Hud", "end", "click"), 2);
    EXPECT_EQ(pk::AudioLog::count("Hud", "stop", "click"), 0);
}

TEST_F(AudioTest, PlayingEndsWhenTheClipRunsOutUnlessLooping) {
    auto& once = pk::create("Horn").add<pk::AudioSource>();
    once.clip = pk::makeClip("honk", 1.0);
    auto& looped = pk::create("Rain").add<pk::AudioSource>();
    looped.clip = pk::makeClip("rain", 1.0);
    looped.loop = true;
    once.play();
    looped.play();
    // Sound runs on unscaled time: a paused game still plays its sounds out.
    pk::Time::setTimeScale(0.0);
    frames(3);
    EXPECT_TRUE(once.isPlaying());
    frames(1);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_EQ(once.history().back(), (Entry{"end", "honk"}));
    frames(2);
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_DOUBLE_EQ(looped.time(), 0.5);
    looped.stop();
    EXPECT_FALSE(looped.isPlaying());
    EXPECT_EQ(looped.history().back(), (Entry{"stop", "rain"}));
}

TEST_F(AudioTest, SourcesThatCannotPlaySayWhy) {
    auto& parent = pk::create("Shop");
    auto& source = pk::create("Coins", &parent).add<pk::AudioSource>();
    std::size_t cursor = pk::Log::count();
    source.play();  // no clip
    source.playOneShot(nullptr);
    source.clip = pk::makeClip("coins", 1.0);
    parent.setActive(false);
    source.play();
    EXPECT_EQ(errorsSince(cursor, "Shop/Coins"), 3);
    EXPECT_TRUE(source.history().empty());

    // Turning a source off stops it.
    parent.setActive(true);
    source.play();
    source.setEnabled(false);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.history().back(), (Entry{"stop", "coins"}));
}

TEST_F(AudioTest, PlayOnAwakeAndVolumeRange) {
    engine.beginBuild();
    auto& o = pk::create("Ambience");
    auto& source = o.add<pk::AudioSource>();
    source.clip = pk::makeClip("birds", 3.0);
    source.playOnAwake = true;
    engine.endBuild();
    EXPECT_TRUE(source.isPlaying());

    struct Case {
        float in, out;
    };
    // Not a number keeps what was there.
    for (const Case c : {Case{0.4f, 0.4f}, Case{-1.0f, 0.0f}, Case{3.0f, 1.0f}, Case{NAN, 0.7f}}) {
        source.setVolume(0.7f);
        source.setVolume(c.in);
        EXPECT_FLOAT_EQ(source.volume(), c.out) << c.in;
    }
}

TEST_F(AudioTest, MixerSetsOnlyExposedLevels) {
    auto mixer = std::make_shared<pk::AudioMixer>("Master");
    mixer->expose("MusicVolume", 0.0f);
    float level = 123.0f;
    EXPECT_TRUE(mixer->getFloat("MusicVolume", level));
    EXPECT_FLOAT_EQ(level, 0.0f);

    EXPECT_TRUE(mixer->setFloat("MusicVolume", -12.5f));
    mixer->expose("MusicVolume", 0.0f);  // exposing again keeps the set level
    EXPECT_TRUE(mixer->getFloat("MusicVolume", level));
    EXPECT_FLOAT_EQ(level, -12.5f);

    // Muting writes -inf; it is stored as given and counts as silence.
    const float minusInf = -std::numeric_limits<float>::infinity();
    EXPECT_TRUE(mixer->setFloat("MusicVolume", minusInf));
    EXPECT_TRUE(mixer->getFloat("MusicVolume", level));
    EXPECT_EQ(level, minusInf);
    EXPECT_TRUE(pk::AudioMixer::isSilent(level));
    EXPECT_FALSE(pk::AudioMixer::isSilent(-79.0f));

    std::size_t cursor = pk::Log::count();
    EXPECT_FALSE(mixer->setFloat("SfxVolume", -3.0f));
    EXPECT_FALSE(mixer->setFloat("MusicVolume", NAN));
    level = 7.0f;
    EXPECT_FALSE(mixer->getFloat("SfxVolume", level));
    EXPECT_FLOAT_EQ(level, 7.0f);
    EXPECT_EQ(errorsSince(cursor, "Audio mixer \"Master\""), 2);

    auto& source = pk::create("Radio").add<pk::AudioSource>();
    source.output = mixer;
    EXPECT_EQ(source.output->name(), "Master");
}

}  // namespace

// Audio sources, the process-wide audio log and mixer levels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Listener.h"
#include "platform/audio/SoundOutput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace {

using Entry = pk::AudioSource::HistoryEntry;

// Take the cursor from Log::count() just before the act under test, so errors from the set-up are
// not counted. Lines of other levels are passed over even when the text matches.
int errorsSince(std::size_t& cursor, const std::string& containing) {
    int n = 0;
    for (const auto& line : pk::Log::since(cursor))
        if (line.level == pk::Log::Level::Error && line.text.find(containing) != std::string::npos) ++n;
    return n;
}

// The audio log and the time scale are static and outlive a test, so they are reset around each
// one. The engine is a member and is built anew with the fixture.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { pk::AudioLog::clear(); }
    // Done here and not at the end of a test body, so a test that stops at a failed assertion does
    // not leave the next one slowed or frozen.
    void TearDown() override { pk::Time::setTimeScale(1.0); }
    // A step of 0.25 s has an exact binary value, so sums such as 0.5 and 1.25 carry no rounding
    // into the time checks.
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
    // Changing the clip while the old one plays does not rename what is playing: the stop logged
    // by the next play still says "theme".
    source.clip = pk::makeClip("garage", 10.0);
    source.play();
    EXPECT_EQ(source.history(), (std::vector<Entry>{{"play", "theme"},
                                                    {"stop", "theme"},
                                                    {"play", "theme"},
                                                    {"stop", "theme"},
                                                    {"play", "garage"}}));
    // Theme twice and garage once. The log names a source by its path from the root, here
    // Menu/Music.
    EXPECT_EQ(pk::AudioLog::count("Menu/Music", "play", ""), 3);
    EXPECT_EQ(pk::AudioLog::entries().back(), (pk::AudioLog::Entry{"Menu/Music", "play", "garage"}));
}

TEST_F(AudioTest, OneShotsOverlapAndLeaveTheClipAlone) {
    auto& source = pk::create("Hud").add<pk::AudioSource>();
    source.clip = pk::makeClip("engine", 5.0);
    source.play();
    // At 0.3 s the click outlasts one 0.25 s frame but not two, which lets the two overlapping
    // clicks end in different frames.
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
    // The engine clip has run 0.5 s of its 5 s since its restart. isClipPlaying() looks at the
    // clip apart from the overlays, which are over by now.
    EXPECT_TRUE(source.isClipPlaying());
    EXPECT_EQ(pk::AudioLog::count("Hud", "oneshot", "click"), 2);
    // An overlay that runs out is logged as "end". "stop" is kept for sounds that are cut.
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
    // Sound runs on unscaled time: a slowed game plays its sounds at their own speed.
    pk::Time::setTimeScale(0.5);
    // 0.75 s of real time, so the 1 s honk still sounds.
    frames(3);
    EXPECT_TRUE(once.isPlaying());
    // The fourth frame brings it to 1.0 s and its end. On scaled time it would be at 0.5 s and
    // still playing.
    frames(1);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_EQ(once.history().back(), (Entry{"end", "honk"}));
    // Six frames make 1.5 s, so the looped 1 s clip has wrapped once and stands at 0.5.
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
    // The parent is switched off, not the source's own object, so the source has to heed the whole
    // chain above it.
    parent.setActive(false);
    source.play();
    // One error each for the missing clip, the null one-shot and the inactive parent, all naming
    // the source by its path.
    EXPECT_EQ(errorsSince(cursor, "Shop/Coins"), 3);
    // A refused play leaves no entry, so the history holds just what was really started.
    EXPECT_TRUE(source.history().empty());

    // Turning a source off stops it.
    parent.setActive(true);
    source.play();
    source.setEnabled(false);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.history().back(), (Entry{"stop", "coins"}));
}

TEST_F(AudioTest, PlayOnAwakeAndVolumeRange) {
    // Inside the build bracket the clip and playOnAwake can be set after add() and still count
    // when the source wakes. It is playing right after endBuild(), with no frame run.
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
        // Set afresh for each case, so the NaN case has a known value to keep and no case leans on
        // the one before. Out-of-range values are clamped: -1 gives 0 and 3 gives 1.
        source.setVolume(0.7f);
        source.setVolume(c.in);
        EXPECT_FLOAT_EQ(source.volume(), c.out) << c.in;
    }
}

TEST_F(AudioTest, MixerSetsOnlyExposedLevels) {
    auto mixer = std::make_shared<pk::AudioMixer>("Master");
    mixer->expose("MusicVolume", 0.0f);
    // A value no level here has, so reading 0 back proves that getFloat wrote it.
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
    // Compared with EXPECT_EQ because EXPECT_FLOAT_EQ allows a few steps of rounding, and would
    // take the lowest finite float for minus infinity.
    EXPECT_EQ(level, minusInf);
    EXPECT_TRUE(pk::AudioMixer::isSilent(level));
    EXPECT_FALSE(pk::AudioMixer::isSilent(-79.0f));

    std::size_t cursor = pk::Log::count();
    EXPECT_FALSE(mixer->setFloat("SfxVolume", -3.0f));
    EXPECT_FALSE(mixer->setFloat("MusicVolume", NAN));
    // A failed read must leave the caller's variable alone, so it is given a value that can be
    // recognised afterwards.
    level = 7.0f;
    EXPECT_FALSE(mixer->getFloat("SfxVolume", level));
    EXPECT_FLOAT_EQ(level, 7.0f);
    // Three calls were refused but exactly two error lines name the mixer, so one refusal returns
    // false without adding such a line.
    EXPECT_EQ(errorsSince(cursor, "Audio mixer \"Master\""), 2);

    auto& source = pk::create("Radio").add<pk::AudioSource>();
    source.output = mixer;
    EXPECT_EQ(source.output->name(), "Master");
}

TEST_F(AudioTest, PitchSpeedsTheClipAndAFrozenGamePausesOnlyItsOwnSounds) {
    auto& game = pk::create("Crash").add<pk::AudioSource>();
    game.clip = pk::makeClip("crash", 1.0);
    auto& menu = pk::create("Tune").add<pk::AudioSource>();
    menu.clip = pk::makeClip("tune", 10.0);
    menu.pausesWithGame = false;
    game.setPitch(2.0f);
    game.play();
    menu.play();
    // 0.25 s at double pitch moves the crash 0.5 s into its clip.
    frames(1);
    EXPECT_DOUBLE_EQ(game.time(), 0.5);
    pk::Time::setTimeScale(0.0);
    // One second passes with the game frozen. The tune goes from 0.25 to 1.25, as pausesWithGame
    // is off for it. A scale of zero pauses a sound, while a merely slowed game leaves its speed
    // alone.
    frames(4);
    EXPECT_DOUBLE_EQ(game.time(), 0.5);  // frozen with the game
    EXPECT_DOUBLE_EQ(menu.time(), 1.25);
    pk::Time::setTimeScale(1.0);
    frames(1);
    EXPECT_FALSE(game.isPlaying());  // a 1 s clip at double speed is over after 0.5 s of play

    struct Case {
        float in, out;
    };
    // Zero and negative pitches are raised to kMinPitch, so a clip can't be made to stand still or
    // run backwards this way. NaN keeps the 1.3 set just before.
    for (const Case c : {Case{0.5f, 0.5f}, Case{0.0f, pk::AudioSource::kMinPitch}, Case{-2.0f, pk::AudioSource::kMinPitch},
                         Case{9.0f, pk::AudioSource::kMaxPitch}, Case{NAN, 1.3f}}) {
        game.setPitch(1.3f);
        game.setPitch(c.in);
        EXPECT_FLOAT_EQ(game.pitch(), c.out) << c.in;
    }
}

TEST_F(AudioTest, LogAndHistoryAreBoundedRingsThatCountWhatTheyLost) {
    auto& source = pk::create("Ticker").add<pk::AudioSource>();
    source.clip = pk::makeClip("tick", 1.0);
    std::uint64_t cursor = pk::AudioLog::recorded();
    source.play();
    // since() moves the cursor past what it returns, so the same call again yields nothing until
    // something new is recorded.
    auto read = pk::AudioLog::since(cursor);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.lost, 0u);
    EXPECT_EQ(read.entries[0], (pk::AudioLog::Entry{"Ticker", "play", "tick"}));
    EXPECT_TRUE(pk::AudioLog::since(cursor).entries.empty());  // the cursor moved on

    // Each play after the first writes a stop and a play: 2 entries.
    const std::size_t plays = pk::AudioLog::kCapacity;
    // The source is already playing, so each play() cuts it first. That makes twice kCapacity
    // entries, enough to overrun the ring by one full capacity.
    for (std::size_t i = 0; i < plays; ++i) source.play();
    EXPECT_EQ(pk::AudioLog::entries().size(), pk::AudioLog::kCapacity);
    read = pk::AudioLog::since(cursor);
    // Lost is what was written since the cursor less what the ring still holds. With a capacity of
    // 100, 200 entries would be written and 100 lost.
    EXPECT_EQ(read.lost, 2 * plays - pk::AudioLog::kCapacity);
    EXPECT_EQ(read.entries.size(), pk::AudioLog::kCapacity);
    EXPECT_EQ(read.entries.back(), (pk::AudioLog::Entry{"Ticker", "play", "tick"}));

    EXPECT_EQ(source.history().size(), pk::AudioSource::kHistoryCapacity);
    // The source's history is a ring with its own capacity, but its count covers the dropped
    // entries too: two for each play in the loop and one for the first.
    EXPECT_EQ(source.historyCount(), 2 * plays + 1);
    EXPECT_EQ(source.history().back(), (Entry{"play", "tick"}));

    // A cleared log keeps counting, so an old cursor reads what was cleared as lost.
    std::uint64_t old = cursor;
    // Stopping first means the play below writes a single entry. The stop is wiped by clear() and
    // read as the one lost, the play is the one found.
    source.stop();
    pk::AudioLog::clear();
    source.play();
    read = pk::AudioLog::since(old);
    EXPECT_EQ(read.lost, 1u);
    EXPECT_EQ(read.entries.size(), 1u);
}

// Records what the audio layer tells a sound output.
struct RecordingOutput : pk::SoundOutput {
    std::vector<pk::SoundCommand> got;
    int frames = 0;
    void receive(const pk::SoundCommand& c) override { got.push_back(c); }
    void frameDone() override { ++frames; }
    // Empties the record as it returns it, so each call yields just the commands since the last.
    std::vector<pk::SoundCommand> take() { return std::exchange(got, {}); }
    // Lists the commands of one source in order, with the clip's name where there is one, as in
    // "play:engine". Commands of other sources are skipped.
    static std::string describe(const std::vector<pk::SoundCommand>& commands, std::uint32_t source) {
        // Indexed by the number of the command's Kind, so the names must stay in the order of that
        // enum. A kind added in the middle needs its name at the same place here.
        static const char* names[] = {"play",  "oneshot", "stop",   "mute",   "volume", "pitch",  "loop",  "route",
                                      "place", "pause",   "release", "mixer", "listener", "paused", "background"};
        std::string out;
        for (const auto& c : commands) {
            if (c.source != source) continue;
            out += std::string(out.empty() ? "" : " ") + names[static_cast<int>(c.kind)];
            if (c.clip) out += ":" + c.clip->name;
        }
        return out;
    }
};

TEST_F(AudioTest, TheSoundOutputHearsEveryChangeOnceInOrderAtTheAudioPhase) {
    RecordingOutput out;
    auto& cam = pk::create("Cam");
    cam.add<pk::Listener>();
    auto mixer = std::make_shared<pk::AudioMixer>("Cars");
    mixer->expose("CarVolume", 0.0f);
    auto& car = pk::create("Car").add<pk::AudioSource>();
    car.clip = pk::makeClip("engine", 2.0);
    car.output = mixer;
    // Attached after the mixer level and the source's fields were set, so the output must be told
    // of them later, in the first audio phase.
    engine.system<pk::AudioSystem>().attach(&out);

    car.play();
    car.playOneShot(pk::makeClip("horn", 1.0));
    EXPECT_TRUE(out.got.empty());  // nothing before the audio phase
    frames(1);
    // A newly heard source is told its whole state before its first play.
    EXPECT_EQ(RecordingOutput::describe(out.got, car.serial()),
              "route mute volume pitch loop pause place play:engine oneshot:horn");
    // frameDone() closes the batch once per frame, however many commands it holds.
    EXPECT_EQ(out.frames, 1);
    auto first = out.take();
    auto level = std::find_if(first.begin(), first.end(),
                              [](const pk::SoundCommand& c) { return c.kind == pk::SoundCommand::Kind::MixerLevel; });
    // Asserted, as the iterator is read on the next line.
    ASSERT_NE(level, first.end());
    EXPECT_EQ(level->mixer + "/" + level->parameter, "Cars/CarVolume");

    // The engine clip is still running, but the progress of a playing sound is no news to the
    // output.
    frames(1);
    EXPECT_TRUE(out.take().empty());  // nothing changed, nothing said

    car.mute = true;
    car.setVolume(0.5f);
    car.setPitch(1.5f);
    mixer->setFloat("CarVolume", -80.0f);
    cam.transform().setPosition(pk::Vec3(0, 0, 5));
    car.stop();
    frames(1);
    const auto changes = out.take();
    // State changes reach the output ahead of the stop. There is no "place", as the car has not
    // moved; the camera's move is told as a listener command.
    EXPECT_EQ(RecordingOutput::describe(changes, car.serial()), "mute volume pitch stop");
    int levels = 0, listeners = 0;
    for (const auto& c : changes) {
        // Each comparison adds 0 or 1, so a total of 1 shows that the new level was sent, and sent
        // no more than once.
        levels += c.kind == pk::SoundCommand::Kind::MixerLevel && c.value == -80.0f;
        listeners += c.kind == pk::SoundCommand::Kind::Listener && c.position == pk::Vec3(0, 0, 5);
    }
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(listeners, 1);

    // A sound at a point is placed where it was played, and its source goes once it ends.
    pk::AudioSource::playClipAtPoint(pk::makeClip("bang", 0.1), pk::Vec3(3, 0, 0), 0.8f);
    frames(1);
    pk::SceneObject* bang = engine.find("One shot audio");
    ASSERT_NE(bang, nullptr);
    // The number is kept because the object is destroyed before the last check, when the source
    // can no longer be asked.
    const std::uint32_t id = bang->get<pk::AudioSource>()->serial();
    auto placed = out.take();
    EXPECT_EQ(RecordingOutput::describe(placed, id), "route mute volume pitch loop pause place oneshot:bang");
    for (const auto& c : placed) {
        if (c.source == id && c.kind == pk::SoundCommand::Kind::Place) {
            EXPECT_EQ(c.position, pk::Vec3(3, 0, 0));
        }
    }
    // The 0.1 s clip is shorter than one frame, yet its object was still there after the first.
    // Two more frames see it gone.
    frames(2);
    EXPECT_EQ(engine.find("One shot audio"), nullptr);
    // Running out is not told as a stop. The one command left for this source is the release,
    // after which the output can drop what it holds for that serial.
    EXPECT_EQ(RecordingOutput::describe(out.take(), id), "release");
}

}  // namespace

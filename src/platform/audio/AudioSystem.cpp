/*
 * Steps the registered audio sources and mirrors their state to an attached sound output as
 * commands. run() advances the sources, then feedOutput() sends the world, the mixer levels, each
 * source's state and lastly the queued plays and stops, closing with frameDone(). State goes out
 * by difference: told_, mixers_ and the listener fields remember what was last sent, and attach()
 * resets that memory so a new output starts from full state.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Listener.h"
#include "platform/audio/SoundOutput.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"

namespace pk {

namespace {
using Kind = SoundCommand::Kind;
float flag(bool b) { return b ? 1.0f : 0.0f; }
}  // namespace

void AudioSystem::add(AudioSource& source) {
    // A second add is ignored, so a source is stepped and reported once per frame.
    if (source.inSystem_) return;
    source.inSystem_ = true;
    source.told_.known = false;
    sources_.emplace_back(source);
}

void AudioSystem::remove(AudioSource& source) {
    if (!source.inSystem_) return;
    source.inSystem_ = false;
    std::erase_if(sources_, [&](const Ref<AudioSource>& s) { return !s || s.get() == &source; });
    // Queued rather than sent at once, so it reaches the output after the plays and stops already
    // waiting for this source.
    if (output_) pending_.push_back({.kind = Kind::Release, .source = source.serial()});
    source.told_.known = false;
}

void AudioSystem::attach(SoundOutput* output) {
    output_ = output;
    // Commands meant for the previous output are dropped; a clip already playing reaches the new
    // one through resync, which makes tellState() send a Play.
    pending_.clear();
    mixers_.clear();
    worldKnown_ = false;
    for (const auto& ref : sources_)
        if (AudioSource* s = ref.get()) s->told_ = {.resync = true};
}

void AudioSystem::told(AudioSource& source, SoundCommand command) {
    if (!output_) return;  // headless: nothing to keep
    command.source = source.serial();
    // A play or stop says all about the clip; what sounded before the attach is history.
    if (command.kind != Kind::OneShot) source.told_.resync = false;
    pending_.push_back(std::move(command));
}

void AudioSystem::run(double dt) {
    // The audio phase's dt is unscaled; sound stands still only where the game is frozen
    // (time scale 0) and for the sources that pause with it.
    const bool frozen = Time::timeScale() == 0.0;
    // A copy, so a source added or removed while stepping cannot upset the loop; inSystem_ skips
    // one removed after the copy was made.
    const std::vector<Ref<AudioSource>> list = sources_;
    for (const auto& ref : list) {
        AudioSource* s = ref.get();
        if (s && s->inSystem_ && !(frozen && s->pausesWithGame)) s->advance(dt);
    }
    feedOutput();
}

void AudioSystem::tellState(AudioSource& s) {
    AudioSource::Told& t = s.told_;
    const bool fresh = !t.known;
    auto send = [&](Kind kind, float value) { output_->receive({.kind = kind, .source = s.serial(), .value = value}); };
    const AudioMixer* mixer = s.output.get();
    if (fresh || t.mixer != mixer)
        output_->receive({.kind = Kind::Route, .source = s.serial(), .mixer = mixer ? mixer->name() : std::string()});
    if (fresh || t.mute != s.mute) send(Kind::Mute, flag(s.mute));
    if (fresh || t.volume != s.volume()) send(Kind::Volume, s.volume());
    if (fresh || t.pitch != s.pitch()) send(Kind::Pitch, s.pitch());
    if (fresh || t.loop != s.loop) send(Kind::Loop, flag(s.loop));
    if (fresh || t.pausesWithGame != s.pausesWithGame) send(Kind::Pause, flag(s.pausesWithGame));
    // An unplaced source reports the origin, so moving its object sends nothing.
    const Vec3 position = s.placed ? s.transform().position() : Vec3(0.0f);
    if (fresh || t.placed != s.placed || t.position != position)
        output_->receive({.kind = Kind::Place, .source = s.serial(), .value = flag(s.placed), .position = position});
    // told() clears resync on a play or stop, so a clip restarted since the attach is not started
    // twice.
    if (t.resync && s.playing_)
        output_->receive({.kind = Kind::Play, .source = s.serial(), .clip = s.playingClip_});
    // Filled by position, so the order must match the fields of Told; the second value ends the
    // resync.
    t = {true, false, s.mute, s.loop, s.placed, s.pausesWithGame, s.volume(), s.pitch(), position, mixer};
}

void AudioSystem::tellMixers() {
    // Expired mixers go first, so lock() in the last loop finds a live one.
    std::erase_if(mixers_, [](const MixerTold& m) { return m.mixer.expired(); });
    for (const auto& ref : sources_) {
        AudioSource* s = ref.get();
        if (!s || !s->output) continue;
        auto known = std::find_if(mixers_.begin(), mixers_.end(),
                                  [&](const MixerTold& m) { return m.mixer.lock() == s->output; });
        if (known == mixers_.end()) mixers_.push_back({s->output});
    }
    for (MixerTold& m : mixers_) {
        auto mixer = m.mixer.lock();
        // One changed level resends all levels of that mixer: with three exposed, setting one
        // sends three commands. The told flag covers the first report, when the versions may
        // already match at 0.
        if (m.told && m.version == mixer->version()) continue;
        for (const auto& [parameter, decibels] : mixer->values())
            output_->receive({.kind = Kind::MixerLevel, .value = decibels, .mixer = mixer->name(), .parameter = parameter});
        m.told = true;
        m.version = mixer->version();
    }
}

void AudioSystem::tellWorld() {
    // A held game is as still as a stopped one: its own sounds wait too.
    const bool paused = Time::timeScale() == 0.0 || Time::held();
    const bool background = Application::paused();
    if (!worldKnown_ || paused != gamePaused_) output_->receive({.kind = Kind::GamePaused, .value = flag(paused)});
    if (!worldKnown_ || background != background_) output_->receive({.kind = Kind::Background, .value = flag(background)});
    gamePaused_ = paused;
    background_ = background;
    if (const Listener* ear = Listener::current()) {
        const Vec3 position = ear->transform().position();
        const Vec3 right = ear->transform().right();
        if (!worldKnown_ || position != listener_ || right != listenerRight_)
            output_->receive({.kind = Kind::Listener, .position = position, .right = right});
        listener_ = position;
        listenerRight_ = right;
    }
    worldKnown_ = true;
}

void AudioSystem::feedOutput() {
    if (!output_) return;
    tellWorld();
    tellMixers();
    // States go before events, so a clip played this frame starts with the current volume, pitch
    // and route.
    for (const auto& ref : sources_)
        if (AudioSource* s = ref.get()) tellState(*s);
    // Swapped out first: the output may be a test double that plays sounds of its own.
    std::vector<SoundCommand> events;
    events.swap(pending_);
    for (const SoundCommand& c : events) output_->receive(c);
    output_->frameDone();
}

void AudioSystem::componentDestroyed(Component& component) {
    // Other component types fail the cast and are ignored.
    if (auto* s = dynamic_cast<AudioSource*>(&component)) remove(*s);
}

}  // namespace pk

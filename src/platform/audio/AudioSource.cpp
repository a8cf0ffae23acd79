/*
 * Models playback without needing a sound device: play, one-shot and stop change the source's
 * state at once, note it in the logs and queue a command with the AudioSystem if the current
 * engine has one. advance() then moves the sounds on and finishes those that reach their length; a
 * natural end is noted but queues no command. Enabling registers the source with the system, and
 * disabling silences and unregisters it.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/PointSound.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace pk {

namespace {
// Null without a current engine or without the system in it; callers then skip the command, while
// the source's own state and logs still change.
AudioSystem* audioSystem() {
    Engine* engine = Engine::currentOrNull();
    return engine ? engine->findSystem<AudioSystem>() : nullptr;
}
}  // namespace

std::uint32_t AudioSource::nextSerial() {
    static std::atomic<std::uint32_t> next{1};
    return next++;
}

// The path is read when the entry is written, so log entries keep the path the object had at that
// moment.
void AudioSource::note(const char* action, const std::string& clipName) {
    if (history_.size() >= kHistoryCapacity) history_.erase(history_.begin());
    history_.push_back({action, clipName});
    ++historyCount_;
    AudioLog::record({object().path(), action, clipName});
}

void AudioSource::setVolume(float volume) {
    if (std::isnan(volume)) {
        Log::error("AudioSource on \"" + object().path() + "\": volume is not a number; kept " + std::to_string(volume_));
        return;
    }
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::setPitch(float pitch) {
    // Set every frame from the engine's rpm: a bad value is dropped without a log line per frame.
    if (std::isnan(pitch)) return;
    pitch_ = std::clamp(pitch, kMinPitch, kMaxPitch);
}

bool AudioSource::canPlay(const char* what) const {
    if (enabled() && object().activeInHierarchy()) return true;
    Log::error(std::string("AudioSource on \"") + object().path() + "\" cannot " + what +
               ": it is disabled or its object is inactive");
    return false;
}

void AudioSource::play() {
    if (!clip) {
        Log::error("AudioSource on \"" + object().path() + "\" has no clip to play");
        return;
    }
    if (!canPlay("play")) return;
    // A restart writes a "stop" for the sound it cuts. The name comes from playingClip_, as clip
    // may have been reassigned since that sound began.
    if (playing_) note("stop", playingClip_->name);
    playing_ = true;
    playingClip_ = clip;
    time_ = 0.0;
    note("play", clip->name);
    // Play replaces the clip in the output too, so no Stop is sent for a cut sound; a Stop would
    // end the one-shots as well.
    if (AudioSystem* s = audioSystem()) s->told(*this, {.kind = SoundCommand::Kind::Play, .clip = clip});
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!oneShot) {
        Log::error("AudioSource on \"" + object().path() + "\" was given no clip for a one-shot");
        return;
    }
    if (!canPlay("play a one-shot")) return;
    // Written as a negated comparison so that NaN, like a negative scale, becomes 0. There is no
    // upper limit here.
    if (!(volumeScale >= 0.0f)) volumeScale = 0.0f;
    note("oneshot", oneShot->name);
    if (AudioSystem* s = audioSystem())
        s->told(*this, {.kind = SoundCommand::Kind::OneShot, .clip = oneShot, .value = volumeScale});
    // Comes last because it moves oneShot away, and both the note and the command above still need
    // it.
    oneShots_.push_back(Voice{std::move(oneShot), volumeScale, 0.0});
}

void AudioSource::stop() {
    // Taken before the state is cleared, since isPlaying() is false afterwards. A stop on a silent
    // source therefore notes nothing and sends nothing.
    const bool sounding = isPlaying();
    if (playing_) note("stop", playingClip_->name);
    for (const auto& v : oneShots_) note("stop", v.clip->name);
    playing_ = false;
    playingClip_.reset();
    time_ = 0.0;
    oneShots_.clear();
    if (sounding)
        if (AudioSystem* s = audioSystem()) s->told(*this, {.kind = SoundCommand::Kind::Stop});
}

void AudioSource::playClipAtPoint(const ClipRef& clip, const Vec3& where, float volume) {
    auto& o = create("One shot audio");
    o.transform().setPosition(where);
    auto& source = o.add<AudioSource>();
    source.placed = true;
    source.playOneShot(clip, volume);
    o.add<PointSound>();
}

void AudioSource::advance(double dt) {
    // Rejects zero, negative and NaN steps, so even a sound of length 0 stays until a step with
    // real time comes.
    if (!(dt > 0.0)) return;
    dt *= pitch_;
    if (playing_) {
        time_ += dt;
        const double length = playingClip_->length;
        if (time_ >= length) {
            // The overshoot carries into the next round: at 1.9 s of a 2 s clip, a step of 0.1 s
            // at pitch 2 gives 2.1, which wraps to 0.1. A looping clip of length 0 takes neither
            // branch and keeps playing, as fmod by 0 would give NaN.
            if (loop && length > 0.0) {
                time_ = std::fmod(time_, length);
            } else if (!loop) {
                // Copied before the reset, which may release the last reference to the clip and
                // its name with it.
                const std::string ended = playingClip_->name;
                playing_ = false;
                playingClip_.reset();
                time_ = 0.0;
                note("end", ended);
            }
        }
    }
    // One-shots never loop.
    for (auto& v : oneShots_) v.time += dt;
    for (auto it = oneShots_.begin(); it != oneShots_.end();) {
        if (it->time >= it->clip->length) {
            // Copied for the same reason: erasing the voice drops its hold on the clip.
            const std::string ended = it->clip->name;
            it = oneShots_.erase(it);
            note("end", ended);
        } else {
            ++it;
        }
    }
}

void AudioSource::awake() {
    if (playOnAwake) play();
}

void AudioSource::onEnable() {
    if (AudioSystem* s = audioSystem()) s->add(*this);
}

void AudioSource::onDisable() {
    // Must precede remove(), so that Stop is queued ahead of Release. MixerOutput gives a slot to
    // any source it does not know, so a Stop after the Release would claim a new one.
    stop();
    if (AudioSystem* s = audioSystem()) s->remove(*this);
}

void AudioSource::onDestroy() {
    // Does nothing if onDisable() already took the source out, so no second Release is queued.
    if (AudioSystem* s = audioSystem()) s->remove(*this);
}

// Volume and pitch are registered together with their setters, which hold the range limits.
void AudioSource::reflect(Reflector<AudioSource>& r) {
    r.method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop)
        .method("isPlaying", &AudioSource::isPlaying)
        .method("clipName", &AudioSource::clipName)
        .field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("volume", &AudioSource::volume_, &AudioSource::setVolume)
        .field("pitch", &AudioSource::pitch_, &AudioSource::setPitch);
}

}  // namespace pk

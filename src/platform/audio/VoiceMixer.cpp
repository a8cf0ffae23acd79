/*
 * Turns queued commands into per-source settings and a fixed pool of voices, then sums those
 * voices into each output buffer. Commands are applied before mixing, so the settings hold still
 * for a whole buffer. Voices keep only a slot number and look up their source's settings at every
 * buffer, which is how a volume or pitch change reaches sounds already playing. Stopping only
 * marks a voice; the mixing loop frees it once its gains have ramped to zero.
 */
#include "platform/audio/VoiceMixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/audio/AudioMixer.h"

namespace pk {

namespace {
using Kind = SoundCommand::Kind;
constexpr float kRampStep = 1.0f / float(VoiceMixer::kRampFrames);

// Moves by at most 1/240 per frame and lands exactly on the target once within one step, so the
// mixing loop can compare gains with zero exactly.
float approach(float current, float target) {
    return current + std::clamp(target - current, -kRampStep, kRampStep);
}
}  // namespace

// Mixers start at unity because a zero-filled table would silence every source until a level
// arrived.
VoiceMixer::VoiceMixer() { mixerGain_.fill(1.0f); }

VoiceMixer::Voice* VoiceMixer::freeVoice() {
    for (Voice& v : voices_)
        if (!v.active) return &v;
    // All busy: take over one that is fading out, else drop the new sound.
    for (Voice& v : voices_)
        if (v.stopping) return &v;
    // The caller treats null as a sound that doesn't start; voices at full level are not cut for
    // it.
    return nullptr;
}

void VoiceMixer::apply(const Command& c) {
    if (c.kind == Kind::MixerLevel) {
        // The slot is a mixer index here. Decibels become a linear factor, so -20 gives 0.1, and
        // the cap at +20 limits the factor to 10.
        if (c.slot < kMixers)
            mixerGain_[c.slot] = AudioMixer::isSilent(c.value) ? 0.0f : std::pow(10.0f, std::min(c.value, 20.0f) / 20.0f);
        return;
    }
    if (c.kind == Kind::Listener) {
        listener_ = c.position;
        listenerRight_ = c.right;
        return;
    }
    if (c.kind == Kind::GamePaused) {
        gamePaused_ = c.value != 0.0f;
        return;
    }
    if (c.kind == Kind::Background) {
        background_ = c.value != 0.0f;
        return;
    }
    // The kinds handled above don't use the slot as a source number, so they must return before
    // this range check.
    if (c.slot >= kSources) return;
    Source& s = sources_[c.slot];
    switch (c.kind) {
        case Kind::Play:
            // The old clip fades out in its own voice while the new one ramps up in another.
            // One-shots of the same source play on.
            for (Voice& v : voices_)
                if (v.active && v.slot == c.slot && !v.oneShot) v.stopping = true;
            [[fallthrough]];
        case Kind::OneShot:
            // An empty sound must not reach a voice, since the mixing loop reads a sample before
            // it compares the position with the length.
            if (c.sound && !c.sound->samples.empty())
                if (Voice* v = freeVoice())
                    *v = Voice{true, c.kind == Kind::OneShot, false, c.slot, c.sound, 0.0,
                               c.kind == Kind::OneShot ? c.value : 1.0f, 0.0f, 0.0f};
            break;
        case Kind::Stop:
            for (Voice& v : voices_)
                if (v.active && v.slot == c.slot) v.stopping = true;
            break;
        case Kind::Release:
            for (Voice& v : voices_)
                if (v.active && v.slot == c.slot) v.stopping = true;
            // Voices still fading on this slot read the default settings from now on, but their
            // stopping mark keeps their target at zero.
            s = Source{};
            break;
        case Kind::Mute: s.mute = c.value != 0.0f; break;
        case Kind::Volume: s.volume = c.value; break;
        case Kind::Pitch: s.pitch = c.value; break;
        case Kind::Loop: s.loop = c.value != 0.0f; break;
        case Kind::Pause: s.pauses = c.value != 0.0f; break;
        case Kind::Route: s.mixer = c.mixer < kMixers ? c.mixer : 0; break;
        case Kind::Place:
            s.placed = c.value != 0.0f;
            s.position = c.position;
            break;
        default: break;
    }
}

void VoiceMixer::targets(const Voice& v, float& left, float& right, bool& paused) const {
    const Source& s = sources_[v.slot];
    paused = background_ || (gamePaused_ && s.pauses);
    float gain = (s.mute || v.stopping || paused) ? 0.0f : s.volume * v.scale * mixerGain_[s.mixer];
    left = right = gain;
    if (!s.placed || gain == 0.0f) return;
    const Vec3 offset = s.position - listener_;
    const float distance = glm::length(offset);
    // At 8 metres the gain is 4 / 8, or half.
    if (distance > kNearDistance) gain *= kNearDistance / distance;
    // Equal-power pan: full left to full right as the sound goes round the camera's side.
    const float side = distance > 1e-3f ? std::clamp(glm::dot(offset / distance, listenerRight_), -1.0f, 1.0f) : 0.0f;
    // Side -1 gives angle 0, all left; side 0 gives a quarter of pi, where cosine and sine are
    // both 0.707. The factor 1.414 brings that back to 1, so a centred sound is as loud as an
    // unplaced one.
    const float angle = (side + 1.0f) * 0.25f * 3.14159265f;
    left = gain * std::cos(angle) * 1.41421356f;
    right = gain * std::sin(angle) * 1.41421356f;
}

void VoiceMixer::render(float* out, int frames) {
    const auto began = std::chrono::steady_clock::now();
    // Only what was queued when the buffer began: a game thread that keeps pushing must not
    // keep the callback from its mixing.
    Command c;
    for (std::size_t n = queue_.size(); n > 0 && queue_.pop(c); --n) apply(c);
    std::fill(out, out + 2 * std::max(frames, 0), 0.0f);
    int playing = 0;
    for (Voice& v : voices_) {
        if (!v.active) continue;
        float targetL, targetR;
        bool paused;
        targets(v, targetL, targetR, paused);
        const Source& s = sources_[v.slot];
        const std::vector<float>& samples = v.sound->samples;
        const double length = double(samples.size());
        // Samples to advance per output frame: a 24000 Hz sound at pitch 1 moves 0.5, and at pitch
        // 2 it moves 1.
        const double step = double(s.pitch) * v.sound->rate / kRate;
        for (int f = 0; f < frames; ++f) {
            v.left = approach(v.left, targetL);
            v.right = approach(v.right, targetR);
            // A voice that is silent only through mute or zero volume passes both checks and keeps
            // advancing, so it comes back at the place it would have reached.
            if (v.left == 0.0f && v.right == 0.0f) {
                if (v.stopping) {
                    v.active = false;
                    break;
                }
                if (paused) break;  // holds its place until the game goes on
            }
            const auto i = std::size_t(v.at);
            const float frac = float(v.at - double(i));
            const float a = samples[i];
            // Past the last sample, a looping clip blends toward its first one so the seam is
            // smooth; other sounds blend toward silence.
            const float b = i + 1 < samples.size() ? samples[i + 1] : (s.loop && !v.oneShot ? samples[0] : 0.0f);
            const float sample = a + (b - a) * frac;
            out[2 * f] += sample * v.left;
            out[2 * f + 1] += sample * v.right;
            v.at += step;
            if (v.at >= length) {
                if (s.loop && !v.oneShot) {
                    // The remainder keeps the fractional position: 100.5 in a 100-sample loop
                    // continues at 0.5.
                    v.at = std::fmod(v.at, length);
                } else {
                    v.active = false;
                    break;
                }
            }
        }
        playing += v.active;
    }
    // Voices are added without scaling, so several loud ones can exceed full scale.
    for (int f = 0; f < 2 * frames; ++f) out[f] = std::clamp(out[f], -1.0f, 1.0f);
    playing_.store(playing, std::memory_order_relaxed);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // A buffer of 512 frames has about 10.7 ms before it counts as late.
    if (took > double(frames) / kRate) late_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace pk

/*
 * Computes the game's sounds from sine waves and seeded noise. A static table pairs each clip's
 * recipe with a small function that makes it; makeSound finds the name there and runs that
 * function, which layers its parts into a Track and ends with finish. No maker keeps state between
 * calls, so a name gives the same samples each time. gameSounds lists the recipes alone, and
 * gameClip keeps one clip per name in a map behind a mutex.
 */
#include "sounds/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>
#include <array>

#include "platform/engine/Log.h"

namespace sounds {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTau = 2.0 * kPi;

// A buffer being written: samples are added, so layers overlay.
struct Track {
    pk::SampleBuffer out;
    explicit Track(double seconds, int rate = 48000) {
        out.rate = rate;
        // Rounds instead of truncating, so a product that lands just under a whole number, as 0.15
        // * 48000 may, still gives the full 7200 samples.
        out.samples.assign(std::size_t(std::lround(seconds * rate)), 0.0f);
    }
    double rate() const { return out.rate; }
    std::size_t size() const { return out.samples.size(); }
    // f(t) added from `start` for `length` seconds (clipped to the buffer).
    void add(double start, double length, const std::function<double(double)>& f) {
        const auto from = std::size_t(std::max(0.0, start * rate()));
        const auto to = std::min(size(), std::size_t((start + length) * rate()));
        for (std::size_t i = from; i < to; ++i) out.samples[i] += float(f(double(i) / rate() - start));
    }
    // Scales to a peak of `peak` and fades both ends (unless the sound loops).
    pk::SampleBuffer finish(float peak, bool loops = false) {
        float top = 0.0f;
        for (float s : out.samples) top = std::max(top, std::abs(s));
        // A silent buffer is left as it is, since scaling would divide by zero.
        if (top > 0.0f)
            for (float& s : out.samples) s *= peak / top;
        if (!loops) {
            // 4 ms is 192 samples at 48000; the quarter limit keeps the two fades apart in very
            // short sounds. The outermost sample at each end becomes 0, so playback starts and
            // stops without a click. A loop skips this, as the fades would be heard as a dip at
            // every repeat.
            const std::size_t fade = std::min(size() / 4, std::size_t(rate() * 0.004));
            for (std::size_t i = 0; i < fade; ++i) {
                const float g = float(i) / float(fade);
                out.samples[i] *= g;
                out.samples[size() - 1 - i] *= g;
            }
        }
        return std::move(out);
    }
};

// Deterministic noise, the same on every build.
struct Noise {
    std::uint32_t state = 22222;
    double operator()() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits give 0 to 2^24 - 1; dividing by 2^23 and taking away 1 maps them to -1
        // up to just below 1. Unsigned overflow in the step above wraps by definition.
        return double(state >> 8) / double(1u << 23) - 1.0;
    }
};

// Rises in a straight line to 1 at `attack`, then falls to about 37% for each further `decay`
// seconds. With attack 0.004 and decay 0.25, the level is 1 at 0.004 s and 0.37 at 0.254 s.
double envelope(double t, double attack, double decay) {
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}
// Twelve semitones double the pitch: -12 gives 220 Hz, 3 gives about 523.25 Hz.
double note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A plucked or struck tone with a few harmonics.
std::function<double(double)> tone(double hz, double decay, std::initializer_list<double> harmonics = {1.0, 0.4, 0.2}) {
    // Copied into a vector because the returned function outlives the initializer list's storage.
    std::vector<double> h(harmonics);
    return [hz, decay, h](double t) {
        double s = 0.0;
        for (std::size_t k = 0; k < h.size(); ++k) s += h[k] * std::sin(kTau * hz * double(k + 1) * t);
        return s * envelope(t, 0.004, decay);
    };
}

// The engine: a firing note with harmonics that fill in with the revs, and a little rumble;
// every part repeats a whole number of times in the loop, so it joins without a seam.
pk::SampleBuffer engine(double seconds) {
    Track t(seconds);
    Noise noise;
    double lowNoise = 0.0;
    t.add(0, seconds, [&](double x) {
        const double f = kEngineHz;
        const double wobble = 1.0 + 0.15 * std::sin(kTau * 2.0 * x);  // the cylinders' uneven beat
        double s = 0.0;
        const double amp[] = {1.0, 0.7, 0.45, 0.3, 0.18, 0.1};
        for (int k = 0; k < 6; ++k) s += amp[k] * std::sin(kTau * f * (k + 1) * x + k * 0.7);
        // Moves 5% of the way to each new noise value, which leaves only the slow part of the
        // noise: the rumble.
        lowNoise += 0.05 * (noise() - lowNoise);
        return s * wobble + 1.5 * lowNoise;
    });
    return t.finish(0.8f, true);
}

pk::SampleBuffer squeal(double seconds) {
    Track t(seconds);
    Noise noise;
    t.add(0, seconds, [&](double x) {
        // Added to the phase, in radians: 12 at 6 Hz bends the pitch by 12 * 6 = 72 Hz each way,
        // so 1050 Hz swings between 978 and 1122. The upper tone takes twice the vibrato to stay
        // an exact octave above.
        const double vibrato = 12.0 * std::sin(kTau * 6.0 * x);
        return std::sin(kTau * 1050.0 * x + vibrato) + 0.5 * std::sin(kTau * 2100.0 * x + 2 * vibrato) + 0.15 * noise();
    });
    return t.finish(0.6f, true);
}

// Smoothed noise for the body plus a short low thump. The body's decay follows the length (0.16 s
// for a 0.8 s crash), while the thump's stays at 0.08 s. Different seeds give the crashes
// different noise.
pk::SampleBuffer crash(double seconds, double thumpHz, std::uint32_t seed) {
    Track t(seconds);
    Noise noise{seed};
    double smooth = 0.0;
    t.add(0, seconds, [&](double x) {
        smooth += 0.3 * (noise() - smooth);
        return smooth * envelope(x, 0.002, seconds / 5) + 0.8 * std::sin(kTau * thumpHz * x) * envelope(x, 0.003, 0.08);
    });
    // Continues the noise sequence where the first layer left it, so swapping the two layers would
    // change the sound.
    t.add(0.05, seconds - 0.05, [&](double x) { return 0.3 * noise() * envelope(x, 0.001, 0.05); });  // glass and bits
    return t.finish(0.9f);
}

pk::SampleBuffer barrier(double seconds) {
    Track t(seconds);
    Noise noise;
    // A struck steel bar: partials out of harmony, the high ones dying first.
    for (const auto& partial : {std::pair{523.0, 0.25}, {1187.0, 0.15}, {1739.0, 0.09}, {2641.0, 0.05}}) {
        const double hz = partial.first, decay = partial.second;  // plain names: lambdas may capture them
        t.add(0, seconds, [hz, decay](double x) { return std::sin(kTau * hz * x) * envelope(x, 0.001, decay); });
    }
    // The strike itself: noise that falls to 0 exactly where its 0.03 s layer ends, so the cut
    // makes no click.
    t.add(0, 0.03, [&](double x) { return noise() * (1.0 - x / 0.03); });
    return t.finish(0.9f);
}

// Notes one after another: (start seconds, semitones from A4, decay).
pk::SampleBuffer melody(double seconds, std::initializer_list<std::tuple<double, int, double>> notes, float peak) {
    Track t(seconds);
    // Each note rings on to the end of the buffer, so later ones overlap it, and notes with the
    // same start form a chord, as the last four of "Win" do.
    for (auto [start, semis, decay] : notes) t.add(start, seconds - start, tone(note(semis), decay));
    return t.finish(peak);
}

pk::SampleBuffer click(double seconds) {
    Track t(seconds);
    Noise noise;
    t.add(0, seconds, [&](double x) { return std::sin(kTau * 2200.0 * x) * envelope(x, 0.0005, 0.012) + 0.3 * noise() * envelope(x, 0.0002, 0.004); });
    return t.finish(0.7f);
}

// Coin ticks at a steady rate: the count-up loops this while it runs, however long.
pk::SampleBuffer coinTicks(double seconds) {
    Track t(seconds);
    constexpr int kTicks = 4;
    for (int i = 0; i < kTicks; ++i)
        t.add(i * seconds / kTicks, seconds / kTicks, [](double x) {
            // In the 0.4 s loop each tick has a 0.1 s slot; with a decay of 0.02 s it is below 1%
            // when the next begins. Equal slots keep the beat steady across the loop point.
            return (std::sin(kTau * 1975.5 * x) + 0.6 * std::sin(kTau * 2637.0 * x)) * envelope(x, 0.001, 0.02);
        });
    return t.finish(0.6f, true);
}

// Spreads `count` beeps evenly: 3 in 1.5 s start at 0, 0.5 and 1.0 s, and with `each` at 0.3 leave
// 0.2 s of silence after each one. An `each` longer than seconds / count would make them overlap.
pk::SampleBuffer beeps(double seconds, int count, double hz, double each) {
    Track t(seconds);
    for (int i = 0; i < count; ++i)
        t.add(i * seconds / count, each, [hz, each](double x) {
            // Opens over the first 5 ms and closes over the last 5 ms, so no beep starts or ends
            // with a click.
            const double gate = std::min({1.0, x / 0.005, (each - x) / 0.005});
            return (std::sin(kTau * hz * x) + 0.3 * std::sin(kTau * 3 * hz * x)) * gate;
        });
    return t.finish(0.7f);
}

// The parking sensor's steady note: a whole number of periods, so it loops without a seam.
pk::SampleBuffer sensorTone(double seconds, double hz) {
    // seconds * hz must be whole: at 0.5 s, the pitch has to be a multiple of 2 Hz. The third
    // harmonic then fits as well.
    Track t(seconds);
    t.add(0, seconds, [hz](double x) { return std::sin(kTau * hz * x) + 0.3 * std::sin(kTau * 3 * hz * x); });
    return t.finish(0.5f, true);
}

pk::SampleBuffer whoosh(double seconds, double fromHz, double toHz) {
    Track t(seconds);
    Noise noise;
    double low = 0.0, band = 0.0;
    t.add(0, seconds, [&](double x) {
        // A sweeping resonant filter over noise.
        const double hz = fromHz + (toHz - fromHz) * (x / seconds);
        // The filter's tuning for this sample. The 48000 must match the track's rate, or the sweep
        // lands on other pitches.
        const double f = 2.0 * std::sin(kPi * hz / 48000.0);
        // Uses low and band from the previous sample; band is then updated before low, which reads
        // the new value. The 0.5 is the damping: less would make the sweep ring more sharply.
        const double high = noise() - low - 0.5 * band;
        band += f * high;
        low += f * band;
        // Half a sine over the whole length: silent at both ends, loudest in the middle.
        return band * std::sin(kPi * x / seconds);
    });
    return t.finish(0.7f);
}

pk::SampleBuffer rev(double seconds) {
    Track t(seconds);
    double phase = 0.0;
    t.add(0, seconds, [&](double x) {
        // Climbs from 0.8 to 2.2 times the engine's pitch and back, then holds 0.8. For 1.2 s the
        // top comes at 0.5 s and the hold begins at 1.0 s.
        const double hz = kEngineHz * (0.8 + 1.4 * std::sin(kPi * std::min(1.0, x / seconds * 1.2)));
        // The phase is summed sample by sample because the pitch moves; sin(kTau * hz * x) would
        // bend it wrongly. The step assumes the track's default rate of 48000.
        phase += kTau * hz / 48000.0;
        return (std::sin(phase) + 0.6 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase)) * envelope(x, 0.05, seconds / 2);
    });
    return t.finish(0.8f);
}

// A loop of bars: a bass note and a chord per bar, and an arpeggio over it.
pk::SampleBuffer music(double seconds, double bpm, std::initializer_list<std::array<int, 4>> bars, double arpDecay) {
    Track t(seconds, 24000);
    const double beat = 60.0 / bpm;
    const std::vector<std::array<int, 4>> chords(bars);
    const double bar = 4 * beat;
    const int count = int(std::lround(seconds / bar));
    for (int b = 0; b < count; ++b) {
        const auto& chord = chords[std::size_t(b) % chords.size()];
        const double at = b * bar;
        // The bass sits two octaves below its written note, the chord one octave below. Both fade
        // to 0 by the end of the bar, so chords change without a click.
        t.add(at, bar, [f = note(chord[0] - 24), bar](double x) {
            return 0.5 * std::sin(kTau * f * x) * std::min(1.0, x / 0.02) * std::min(1.0, (bar - x) / 0.05);
        });
        for (int k = 1; k < 4; ++k)
            t.add(at, bar, [f = note(chord[k] - 12), bar](double x) {
                return 0.12 * (std::sin(kTau * f * x) + 0.3 * std::sin(kTau * 2 * f * x)) * std::min(1.0, x / 0.3) *
                       std::min(1.0, (bar - x) / 0.3);
            });
        for (int step = 0; step < 8; ++step) {
            // Cycles through the three chord notes, an octave up in the second half. {3, 3, 7, 10}
            // gives 3, 7, 10, 3, 19, 22, 15, 19.
            const int semis = chord[1 + step % 3] + (step >= 4 ? 12 : 0);
            // Notes start every half beat but last two beats, so they overlap and the last ones
            // run into the next bar; in the final bar the buffer's end cuts them.
            t.add(at + step * beat / 2, beat * 2, tone(note(semis), arpDecay, {0.25, 0.08}));
        }
    }
    return t.finish(0.5f, true);
}

// The recipe and the maker state the length, rate and looping separately, so change them together:
// gameClip reports the recipe's length, while the samples come from `make`.
struct Entry {
    SoundRecipe recipe;
    std::function<pk::SampleBuffer()> make;
};

// Built once on first use; no sound is computed until a `make` is called.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> list = {
        {{"Engine", 4.0, 48000, true}, [] { return engine(4.0); }},
        {{"TyreSqueal", 2.0, 48000, true}, [] { return squeal(2.0); }},
        {{"CarCrash1", 0.8, 48000, false}, [] { return crash(0.8, 70.0, 11); }},
        {{"CarCrash2", 0.7, 48000, false}, [] { return crash(0.7, 90.0, 23); }},
        {{"CarCrash3", 0.9, 48000, false}, [] { return crash(0.9, 55.0, 37); }},
        {{"StealBarrierHit", 0.6, 48000, false}, [] { return barrier(0.6); }},
        {{"coinCount", 0.4, 48000, true}, [] { return coinTicks(0.4); }},
        {{"buttonclick", 0.15, 48000, false}, [] { return click(0.15); }},
        {{"backButtonSound", 0.3, 48000, false}, [] { return melody(0.3, {{0.0, 7, 0.06}, {0.1, 2, 0.08}}, 0.6f); }},
        {{"BuyButtonSound", 0.8, 48000, false},
         [] { return melody(0.8, {{0.0, 15, 0.2}, {0.08, 19, 0.2}, {0.16, 22, 0.25}, {0.24, 27, 0.4}}, 0.7f); }},
        {{"cargo", 1.2, 48000, false}, [] { return rev(1.2); }},
        {{"Win", 2.5, 48000, false},
         [] {
             return melody(2.5, {{0.0, 3, 0.3}, {0.15, 7, 0.3}, {0.3, 10, 0.3}, {0.45, 15, 0.6}, {0.8, 3, 1.2}, {0.8, 7, 1.2},
                                 {0.8, 10, 1.2}, {0.8, 15, 1.2}},
                           0.8f);
         }},
        {{"gameOver", 2.0, 48000, false},
         [] { return melody(2.0, {{0.0, -2, 0.4}, {0.35, -3, 0.4}, {0.7, -4, 0.4}, {1.05, -5, 0.9}}, 0.8f); }},
        {{"timeUp", 1.5, 48000, false}, [] { return beeps(1.5, 3, 1046.5, 0.3); }},
        {{"countdownBeep", 0.3, 48000, false}, [] { return beeps(0.3, 1, 880.0, 0.12); }},
        {{"ProximityBeep", 0.08, 48000, false}, [] { return beeps(0.08, 1, kSensorHz, 0.07); }},
        {{"ProximityTone", 0.5, 48000, true}, [] { return sensorTone(0.5, kSensorHz); }},
        {{"IntroWhoosh", 0.8, 48000, false}, [] { return whoosh(0.8, 300.0, 4000.0); }},
        {{"IntroChime", 1.0, 48000, false},
         [] { return melody(1.0, {{0.0, 15, 0.5}, {0.12, 22, 0.5}, {0.24, 27, 0.7}}, 0.7f); }},
        {{"IntroEngine", 1.6, 48000, false}, [] { return rev(1.6); }},
        // The menu's mode cards sliding in, and the showroom's car making way for the next.
        {{"pageSwipe", 0.35, 48000, false}, [] { return whoosh(0.35, 800.0, 3000.0); }},
        {{"carSwap", 0.5, 48000, false}, [] { return whoosh(0.5, 200.0, 1200.0); }},
        // C major, relaxed: I vi IV V (semitones from A4 of the bass and the chord).
        {{"bGMusic", 16.0, 24000, true},
         [] { return music(16.0, 120.0, {{3, 3, 7, 10}, {0, 0, 3, 7}, {8, 8, 12, 15}, {10, 10, 14, 17}}, 0.25); }},
        {{"relaxmusic", 24.0, 24000, true},
         [] { return music(24.0, 80.0, {{-2, -2, 2, 5}, {-5, -5, -2, 2}, {3, 3, 7, 10}, {-4, -4, 0, 3}}, 0.5); }},
    };
    return list;
}

}  // namespace

const std::vector<SoundRecipe>& gameSounds() {
    static const std::vector<SoundRecipe> list = [] {
        std::vector<SoundRecipe> out;
        for (const auto& e : entries()) out.push_back(e.recipe);
        return out;
    }();
    return list;
}

// Computes the samples anew on every call. An unknown name gives an empty buffer.
pk::SampleBuffer makeSound(const std::string& name) {
    for (const auto& e : entries())
        if (e.recipe.name == name) {
            pk::SampleBuffer sound = e.make();
            // Only relabels the buffer, with no resampling: a recipe rate other than the track's
            // would change pitch and speed.
            sound.rate = e.recipe.rate;
            return sound;
        }
    return {};
}

// One clip per name, shared by all callers; the lock covers both lookup and insertion, so two
// threads can't make the same clip twice.
pk::ClipRef gameClip(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, pk::ClipRef> made;
    std::lock_guard lock(mutex);
    if (auto it = made.find(name); it != made.end()) return it->second;
    const auto& list = gameSounds();
    auto recipe = std::find_if(list.begin(), list.end(), [&](const SoundRecipe& r) { return r.name == name; });
    if (recipe == list.end()) pk::Log::error("No sound is made for clip \"" + name + "\"; it plays silent");
    // An unknown name is stored too, with length 0, so its error is logged only on the first
    // request.
    return made.emplace(name, pk::makeClip(name, recipe == list.end() ? 0.0 : recipe->seconds)).first->second;
}

}  // namespace sounds

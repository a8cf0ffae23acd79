#pragma once
// What a player hears: the audio layer's output rendered by our mixer into a buffer, step by
// step with the game, and measured (level, tone, pitch).
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixerOutput.h"
#include "platform/audio/SoundBank.h"
#include "platform/audio/VoiceMixer.h"
#include "platform/engine/Engine.h"

class Ear {
public:
    static constexpr int kRate = pk::VoiceMixer::kRate;

    explicit Ear(pk::Engine& engine, const std::string& folder = PARKLINE_SOUND_ROOT) : bank(folder), out(bank) {
        engine.system<pk::AudioSystem>().attach(&out);
        engine_ = &engine;
    }
    ~Ear() { engine_->system<pk::AudioSystem>().attach(nullptr); }

    // One game frame of dt, then the sound of that frame.
    void frame(double dt = 1.0 / 60.0) {
        engine_->frame(dt);
        listen(dt);
    }
    void frames(double seconds, double dt = 1.0 / 60.0) {
        for (int i = 0; i < int(seconds / dt + 0.5); ++i) frame(dt);
    }
    void listen(double seconds) {
        const std::size_t frames = std::size_t(std::lround(seconds * kRate));
        const std::size_t at = heard.size();
        heard.resize(at + 2 * frames);
        out.render(heard.data() + at, int(frames));
    }
    double now() const { return double(heard.size() / 2) / kRate; }

    // Root mean square of one channel (0 left, 1 right, -1 both) over [from, to) seconds.
    double rms(double from, double to, int channel = -1) const {
        double sum = 0.0;
        std::size_t n = 0;
        forEach(from, to, [&](float l, float r) {
            if (channel != 1) sum += double(l) * l, ++n;
            if (channel != 0) sum += double(r) * r, ++n;
        });
        return n ? std::sqrt(sum / double(n)) : 0.0;
    }
    static double decibels(double ratio) { return 20.0 * std::log10(ratio); }
    // Strength of one frequency in the left channel (Goertzel), as an amplitude.
    double tone(double hz, double from, double to) const {
        const double w = 2.0 * M_PI * hz / kRate;
        const double c = 2.0 * std::cos(w);
        double s1 = 0.0, s2 = 0.0;
        std::size_t n = 0;
        forEach(from, to, [&](float l, float) {
            const double s0 = l + c * s1 - s2;
            s2 = s1;
            s1 = s0;
            ++n;
        });
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        return n ? 2.0 * std::sqrt(std::max(power, 0.0)) / double(n) : 0.0;
    }
    // The fundamental between lo and hi Hz: the shortest lag at which the left channel's
    // autocorrelation comes within 10% of its best (longer lags repeat the period).
    double pitchHz(double from, double to, double lo, double hi) const {
        std::vector<float> x;
        forEach(from, to, [&](float l, float) { x.push_back(l); });
        const int first = int(kRate / hi), last = int(kRate / lo);
        std::vector<double> r(std::size_t(last + 2), 0.0);
        double best = 0.0;
        for (int lag = first - 1; lag <= last + 1; ++lag) {
            double sum = 0.0;
            for (std::size_t i = 0; i + std::size_t(lag) < x.size(); ++i) sum += double(x[i]) * x[i + std::size_t(lag)];
            r[std::size_t(lag)] = sum / double(x.size() - std::size_t(lag));
            if (lag >= first && lag <= last) best = std::max(best, r[std::size_t(lag)]);
        }
        for (int lag = first; lag <= last; ++lag) {
            const double v = r[std::size_t(lag)];
            if (v >= 0.9 * best && v >= r[std::size_t(lag - 1)] && v >= r[std::size_t(lag + 1)]) return double(kRate) / lag;
        }
        return 0.0;
    }
    // The largest step between neighbouring samples over [from, to): a click shows as a jump.
    double largestStep(double from, double to) const {
        double largest = 0.0, last = 0.0;
        bool first = true;
        forEach(from, to, [&](float l, float) {
            if (!first) largest = std::max(largest, std::abs(double(l) - last));
            last = l;
            first = false;
        });
        return largest;
    }

    pk::SoundBank bank;
    pk::MixerOutput out;
    std::vector<float> heard;  // interleaved stereo

private:
    template <class F>
    void forEach(double from, double to, F f) const {
        const std::size_t total = heard.size() / 2;
        const std::size_t a = std::min(total, std::size_t(std::max(0.0, from) * kRate));
        const std::size_t b = std::min(total, std::size_t(std::max(0.0, to) * kRate));
        for (std::size_t i = a; i < b; ++i) f(heard[2 * i], heard[2 * i + 1]);
    }
    pk::Engine* engine_ = nullptr;
};

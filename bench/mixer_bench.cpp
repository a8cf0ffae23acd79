// The mixer on the audio thread: what a 10 ms buffer costs with 32 voices playing, and a
// flood of commands from the game thread while another thread renders. The render must
// never wait: the kernel counts the times the render thread gave up the processor of its
// own accord (a lock, a sleep, a page read) and this file counts its allocations; both stay
// 0. Buffers that ran late are counted apart: on a busy machine the scheduler alone can
// hold a thread up for longer than a buffer lasts. Checked: every voice sounding in what was
// mixed, buffers rendered under the flood, and no allocation or wait in a render.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "platform/audio/MixerOutput.h"
#include "platform/audio/SoundBank.h"
#include "platform/audio/VoiceMixer.h"
#include "Proof.h"

namespace {
thread_local bool tCounting = false;
std::atomic<std::uint64_t> gRenderAllocations{0};
}  // namespace

// Every allocation of the process passes here; those made inside a render are counted.
void* operator new(std::size_t bytes) {
    if (tCounting) gRenderAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Voluntary and involuntary context switches of the calling thread so far.
std::pair<long, long> switches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

constexpr int kVoices = 32;
constexpr int kBuffer = pk::VoiceMixer::kRate / 100;  // 10 ms

pk::SampleBuffer tone(double hz) {
    pk::SampleBuffer b;
    b.samples.resize(std::size_t(b.rate));
    for (std::size_t i = 0; i < b.samples.size(); ++i) b.samples[i] = 0.2f * float(std::sin(2.0 * M_PI * hz * double(i) / b.rate));
    return b;
}

struct Desk {
    pk::SoundBank bank{""};
    pk::MixerOutput out{bank};
    std::vector<pk::ClipRef> clips;
    Desk() {
        for (int i = 0; i < kVoices; ++i) {
            const std::string name = "tone" + std::to_string(i);
            bank.add(name, tone(110.0 * (1 + i % 8)));
            clips.push_back(pk::makeClip(name, 1.0));
        }
    }
    // Every source looping its own tone, at its own pitch; half placed around the camera.
    void playAll() {
        using K = pk::SoundCommand::Kind;
        for (int i = 0; i < kVoices; ++i) {
            const auto id = std::uint32_t(i + 1);
            out.receive({.kind = K::Loop, .source = id, .value = 1.0f});
            out.receive({.kind = K::Pitch, .source = id, .value = 0.8f + 0.05f * float(i)});
            out.receive({.kind = K::Place, .source = id, .value = i % 2 ? 1.0f : 0.0f, .position = pk::Vec3(i, 0, 10)});
            out.receive({.kind = K::Play, .source = id, .clip = clips[std::size_t(i)]});
        }
    }
};

void BM_MixTenMillisecondsOf32Voices(benchmark::State& state) {
    Desk desk;
    desk.playAll();
    std::vector<float> buffer(2 * kBuffer);
    for (auto _ : state) {
        desk.out.render(buffer.data(), kBuffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    double rms = 0.0;  // of the last buffer
    for (float x : buffer) rms += double(x) * x;
    rms = std::sqrt(rms / double(buffer.size()));
    state.counters["voices"] = desk.out.mixer().voicesPlaying();
    state.counters["rms"] = rms;
    bench::require(state, desk.out.mixer().voicesPlaying() == kVoices, "voices=32") &&
        bench::require(state, rms > 0.01, "the mix sounds (rms above silence)");
    state.counters["share_of_buffer_time"] =
        benchmark::Counter(double(state.iterations()) * 0.010, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixTenMillisecondsOf32Voices)->Unit(benchmark::kMicrosecond);

void BM_FloodWhileRendering(benchmark::State& state) {
    Desk desk;
    desk.playAll();
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> buffers{0};
    long waits = 0, preempted = 0;
    gRenderAllocations = 0;
    // The audio thread: renders buffer after buffer as fast as it can.
    std::thread audio([&] {
        std::vector<float> buffer(2 * kBuffer);
        while (!stop.load(std::memory_order_relaxed)) {
            const auto before = switches();
            tCounting = true;
            desk.out.render(buffer.data(), kBuffer);
            tCounting = false;
            const auto after = switches();
            waits += after.first - before.first;
            preempted += after.second - before.second;
            buffers.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // The flood starts once the render is going, so it always meets one.
    while (buffers.load() == 0) std::this_thread::yield();
    using K = pk::SoundCommand::Kind;
    std::uint64_t sent = 0;
    for (auto _ : state) {
        // A frame's worth of changes for every source, far more than any real frame sends.
        for (int i = 0; i < kVoices; ++i) {
            const auto id = std::uint32_t(i + 1);
            desk.out.receive({.kind = K::Volume, .source = id, .value = float(sent % 100) / 100.0f});
            desk.out.receive({.kind = K::Pitch, .source = id, .value = 0.5f + float(sent % 7) / 4.0f});
            if (sent % 16 == 0) desk.out.receive({.kind = K::OneShot, .source = id, .clip = desk.clips[std::size_t(i)], .value = 0.5f});
            sent += 3;
        }
    }
    stop = true;
    audio.join();
    state.counters["commands"] = double(sent);
    state.counters["buffers_rendered"] = double(buffers.load());
    state.counters["render_waits"] = double(waits);
    state.counters["render_allocations"] = double(gRenderAllocations.load());
    state.counters["render_preempted"] = double(preempted);
    state.counters["late_buffers"] = double(desk.out.mixer().lateBuffers());
    state.counters["game_thread_waits"] = double(desk.out.queueWaits());
    bench::require(state, buffers.load() > 0, "buffers_rendered > 0") &&
        bench::require(state, gRenderAllocations.load() == 0, "render_allocations=0") &&
        bench::require(state, waits == 0, "render_waits=0");
}
BENCHMARK(BM_FloodWhileRendering)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

PK_BENCHMARK_MAIN();

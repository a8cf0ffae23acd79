// libFuzzer target for the ghost file reader. Built and run by scripts/reliability.sh. The
// seeds are runs of a step or three, so mutations reach the poses and the checksum quickly.
// fuzz-sources: src/replay/GhostFile.cpp src/platform/engine/Log.cpp
// fuzz-seeds: fuzz/seeds/ghosts
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "replay/GhostFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto run = GhostFile::decode(bytes, error);
    if (!run) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    // What is accepted is a run a ghost can play: finite, with unit rotations; and written
    // again it reads back as the same run.
    if (run->poses.empty() || !std::isfinite(run->seconds) || run->seconds <= 0.0f) __builtin_trap();
    for (const CarPose& p : run->poses)
        if (std::abs(glm::length(p.rotation) - 1.0f) > 1e-3f || !std::isfinite(p.position.x)) __builtin_trap();
    const auto again = GhostFile::decode(GhostFile::encode(*run), error);
    if (!again || again->level != run->level || again->car != run->car || again->seconds != run->seconds ||
        again->poses.size() != run->poses.size() || again->poses.back().position != run->poses.back().position)
        __builtin_trap();
    return 0;
}

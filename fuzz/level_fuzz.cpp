// libFuzzer target for the level file reader. Built and run by scripts/reliability.sh.
// fuzz-sources: src/scenes/LevelFile.cpp src/platform/engine/Log.cpp
// fuzz-seeds: data/levels
#include <cstddef>
#include <cstdint>
#include <string>

#include "scenes/LevelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto parsed = scenes::parseLevel(text, "fuzz.json");
    if (parsed.level.has_value() == parsed.error.empty()) return 0;
    __builtin_trap();
}

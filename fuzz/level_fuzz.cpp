// libFuzzer target for the level file reader. Build by hand:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     -DPARKLINE_DATA_ROOT=\"$PWD/data\" fuzz/level_fuzz.cpp src/scenes/LevelFile.cpp -o build/level_fuzz
//   build/level_fuzz -max_total_time=60 data/levels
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

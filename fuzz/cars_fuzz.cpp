// libFuzzer target for the car table reader. Built and run by scripts/reliability.sh.
// fuzz-sources: src/garage/CarTable.cpp src/platform/engine/Log.cpp
// fuzz-seeds: data/cars
#include <cstddef>
#include <cstdint>
#include <string>

#include "garage/CarTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CarTableParse parsed = CarTable::parse(text, "fuzz.json");
    // Either a table with a car to drive, or a reason; never both, never neither.
    if (parsed.cars ? !parsed.cars->empty() && parsed.error.empty() : !parsed.error.empty()) return 0;
    __builtin_trap();
}

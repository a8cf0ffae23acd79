// libFuzzer target for the screen file reader. Built and run by scripts/reliability.sh; the
// test suite's ScreenBuilder tests build a fixed set of damaged copies of a real file. The
// seeds are small screens (the engine's own widgets only), so a million inputs stay quick.
// fuzz-sources: src/platform/engine/ScreenFile.cpp
// fuzz-seeds: fuzz/seeds/screens
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/ScreenFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto file = pk::ScreenFile::parse(text, "fuzz.json");
    if (file->ok() != file->error().empty()) __builtin_trap();  // a refusal must say why
    if (!file->ok() && !file->objects().empty()) __builtin_trap();  // and keeps nothing
    // What the builder walks must be there in a readable file.
    for (const auto& node : file->objects())
        if (!node.is_object() || !node.contains("name") || !file->top(node["name"].get<std::string>())) __builtin_trap();
    return 0;
}

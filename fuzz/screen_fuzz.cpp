// libFuzzer target for the screen file reader and builder. Build by hand, against the game's
// libraries of a release build:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     -DPARKLINE_DATA_ROOT=\"$PWD/data\" fuzz/screen_fuzz.cpp \
//     build/release/libparkline_game.a build/release/libparkline_platform.a \
//     $(pkg-config --libs bullet sqlite3) -o build/screen_fuzz
//   build/screen_fuzz -max_total_time=60 data/screens
// The test suite's ScreenBuilder tests run a fixed set of mutations of a real file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/ScreenBuilder.h"
#include "scenes/ScreenFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static pk::Engine engine;
    scenes::registerScreenTypes();
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto file = pk::ScreenFile::parse(text, "fuzz.json");
    if (file->ok() != file->error().empty()) __builtin_trap();  // a refusal must say why
    // A readable file must also build and run a frame, then go away cleanly.
    auto& canvas = pk::create("Canvas");
    const pk::ScreenBuild built = pk::ScreenBuilder::build(*file, &canvas);
    if (!file->ok() && !built.objects.empty()) __builtin_trap();  // an unusable file builds nothing
    engine.frame(1.0 / 60.0);
    pk::destroy(canvas);
    for (const auto& o : built.objects)
        if (o) pk::destroy(*o);
    engine.frame(1.0 / 60.0);
    return 0;
}

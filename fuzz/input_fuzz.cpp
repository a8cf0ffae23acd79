// libFuzzer target for the input-action description reader. Built and run by
// scripts/reliability.sh; the test suite's InputFuzz test runs a fixed set of mutations.
// fuzz-sources: src/platform/*/*.cpp
// fuzz-seeds: data/input
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/input/InputActions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pk::input::ParseResult r = pk::input::InputActionAsset::fromJson(text);
    if (!r.ok()) {
        if (r.error().empty()) __builtin_trap();  // a refusal must say why
        return 0;
    }
    // A readable description must also run: the engine latches the keys and feeds the asset.
    static pk::Engine engine;
    pk::input::InputActionAsset& asset = *r;
    asset.enable();
    pk::Input::setKey("escape", true);
    engine.frame(1.0 / 60.0);
    for (auto* action : asset.actions()) (void)asset.findAction(action->name());
    pk::Input::setKey("escape", false);
    engine.frame(1.0 / 60.0);
    asset.disable();
    return 0;
}

#pragma once
#include "platform/engine/Registry.h"

namespace pk {

// A straight (not premultiplied) RGBA colour, each channel 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

// A colour in data: "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with channels 0..1.
// Throws RegistryError saying what it expected.
Color colorFrom(const Json& value);
// The same for a screen file's field; a colour names nothing, so `source` is not asked.
void readField(Color& color, const Json& value, const FieldSource& source);

}  // namespace pk

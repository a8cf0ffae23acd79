#include "scenes/BayNumber.h"

#include <string>

#include "platform/engine/Engine.h"
#include "scenes/Looks.h"

namespace scenes {

namespace {

// Segments a to g of each digit: top, upper right, lower right, bottom, lower left, upper
// left, middle.
constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

}  // namespace

pk::SceneObject& paintNumber(pk::SceneObject& parent, int number, const pk::Vec3& at, float height,
                             const std::string& material) {
    auto& root = pk::create("BayNumber", &parent);
    root.isStatic = true;
    root.transform().setLocalPosition(at);
    const std::string digits = std::to_string(number < 0 ? 0 : number);
    const float w = 0.55f * height, t = 0.14f * height, gap = 0.3f * w, paint = 0.02f;
    const float total = static_cast<float>(digits.size()) * w + static_cast<float>(digits.size() - 1) * gap;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const unsigned char on = kSegments[digits[i] - '0'];
        // Left to right as the driver reads them: +x is the driver's right facing +z.
        const float cx = -total * 0.5f + w * 0.5f + static_cast<float>(i) * (w + gap);
        const float half = height * 0.5f;
        struct Bar {
            float x, z, sx, sz;
        };
        const Bar bars[7] = {
            {0.0f, half - t * 0.5f, w, t},            // a: top (farthest from the driver)
            {w * 0.5f - t * 0.5f, half * 0.5f, t, half},   // b
            {w * 0.5f - t * 0.5f, -half * 0.5f, t, half},  // c
            {0.0f, -half + t * 0.5f, w, t},           // d: bottom
            {-w * 0.5f + t * 0.5f, -half * 0.5f, t, half}, // e
            {-w * 0.5f + t * 0.5f, half * 0.5f, t, half},  // f
            {0.0f, 0.0f, w, t},                       // g: middle
        };
        for (int s = 0; s < 7; ++s) {
            if (!(on & (1u << s))) continue;
            const Bar& b = bars[s];
            addVisual(root, pk::MeshKind::Box, pk::Vec3(b.sx, paint, b.sz), material, pk::Vec3(cx + b.x, 0.0f, b.z))
                .setCastsShadow(false);
        }
    }
    return root;
}

}  // namespace scenes

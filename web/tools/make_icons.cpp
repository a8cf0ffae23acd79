// Draws the web app's icons at build time from the game's own look: the asphalt and the bay's
// yellow from the materials, the first car's paint from the car table. A car parked in its
// bay, seen from above, on the asphalt.
//   make_icons DATA_DIR OUT_DIR   writes icon-32.png, icon-180.png, icon-192.png, icon-512.png
//                                 and icon-maskable-512.png
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rgb {
    float r, g, b;
};

Rgb colourAt(const nlohmann::json& v) { return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>()}; }
Rgb scaled(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }

// Signed distance to a rounded box centred at (cx, cy): negative inside.
float roundedBox(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
    const float qx = std::abs(x - cx) - halfW + radius;
    const float qy = std::abs(y - cy) - halfH + radius;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

struct Look {
    Rgb asphalt, bay, paint;
};

// The colour and coverage of one point of the icon, in the unit square (y down). `maskable`
// icons fill the square (the launcher cuts its own shape) and keep the drawing in the safe
// middle 80%; the others are a rounded square.
void shade(const Look& look, bool maskable, float x, float y, Rgb& out, float& alpha) {
    alpha = maskable || roundedBox(x, y, 0.5f, 0.5f, 0.5f, 0.5f, 0.18f) <= 0.0f ? 1.0f : 0.0f;
    const float glow = 1.15f - 0.35f * std::hypot(x - 0.5f, y - 0.45f);
    out = scaled(look.asphalt, glow);
    if (maskable) {  // the drawing shrunk into the safe zone
        x = 0.5f + (x - 0.5f) / 0.8f;
        y = 0.5f + (y - 0.5f) / 0.8f;
    }
    // The bay: three painted lines, open towards the viewer.
    const bool line = roundedBox(x, y, 0.235f, 0.5f, 0.035f, 0.33f, 0.01f) <= 0 ||
                      roundedBox(x, y, 0.765f, 0.5f, 0.035f, 0.33f, 0.01f) <= 0 ||
                      roundedBox(x, y, 0.5f, 0.205f, 0.3f, 0.035f, 0.01f) <= 0;
    if (line) out = look.bay;
    // The car's shadow, body, glass, roof and lights, front towards the bay's end.
    if (roundedBox(x, y, 0.515f, 0.575f, 0.15f, 0.255f, 0.07f) <= 0) out = scaled(out, 0.55f);
    if (roundedBox(x, y, 0.5f, 0.56f, 0.145f, 0.25f, 0.07f) <= 0) out = look.paint;
    if (roundedBox(x, y, 0.5f, 0.45f, 0.115f, 0.05f, 0.02f) <= 0) out = {0.12f, 0.16f, 0.22f};
    if (roundedBox(x, y, 0.5f, 0.7f, 0.11f, 0.04f, 0.02f) <= 0) out = {0.12f, 0.16f, 0.22f};
    if (roundedBox(x, y, 0.5f, 0.575f, 0.105f, 0.085f, 0.03f) <= 0) out = scaled(look.paint, 0.75f);
    if (roundedBox(x, y, 0.41f, 0.33f, 0.03f, 0.014f, 0.01f) <= 0 || roundedBox(x, y, 0.59f, 0.33f, 0.03f, 0.014f, 0.01f) <= 0)
        out = {1.0f, 0.95f, 0.75f};
}

bool writeIcon(const Look& look, int size, bool maskable, const std::string& path) {
    constexpr int kSamples = 4;  // per side: 16 samples a pixel smooth the edges
    std::vector<unsigned char> pixels(std::size_t(size) * size * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    Rgb c;
                    float alpha;
                    shade(look, maskable, (px + (sx + 0.5f) / kSamples) / size, (py + (sy + 0.5f) / kSamples) / size, c, alpha);
                    r += c.r * alpha, g += c.g * alpha, b += c.b * alpha, a += alpha;
                }
            unsigned char* p = &pixels[(std::size_t(py) * size + px) * 4];
            const auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            // Colours un-premultiplied by the coverage, so an edge pixel keeps its colour.
            p[0] = byte(a > 0 ? r / a : 0), p[1] = byte(a > 0 ? g / a : 0), p[2] = byte(a > 0 ? b / a : 0);
            p[3] = byte(a / (kSamples * kSamples));
        }
    return stbi_write_png(path.c_str(), size, size, 4, pixels.data(), size * 4) != 0;
}

nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    return nlohmann::json::parse(in);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons DATA_DIR OUT_DIR\n");
        return 2;
    }
    const std::string data = argv[1], out = argv[2];
    Look look;
    try {
        const auto materials = readJson(data + "/looks/materials.json").at("materials");
        const auto cars = readJson(data + "/cars/cars.json");
        look = {colourAt(materials.at("asphalt").at("color")), colourAt(materials.at("hazard").at("color")),
                colourAt(cars.at("cars").at(0).at("model").at("paint"))};
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_icons: the game's look could not be read (%s)\n", e.what());
        return 1;
    }
    struct Want {
        int size;
        bool maskable;
        const char* name;
    };
    const Want wanted[] = {{32, false, "icon-32.png"}, {180, false, "icon-180.png"}, {192, false, "icon-192.png"},
                           {512, false, "icon-512.png"}, {512, true, "icon-maskable-512.png"}};
    for (const Want& w : wanted)
        if (!writeIcon(look, w.size, w.maskable, out + "/" + w.name)) {
            std::fprintf(stderr, "make_icons: cannot write %s/%s\n", out.c_str(), w.name);
            return 1;
        }
    return 0;
}

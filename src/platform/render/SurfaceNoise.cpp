#include "platform/render/SurfaceNoise.h"

#include <algorithm>
#include <cmath>

namespace pk {

namespace {

std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// A lattice value in 0..1, the lattice wrapping every `period` cells so the tile repeats.
float lattice(int x, int y, int period, std::uint32_t seed) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    return static_cast<float>(mix(static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^ seed) & 0xffffff) /
           16777215.0f;
}

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise over `cells` cells across the tile, at tile coordinates u, v in 0..1.
float valueNoise(float u, float v, int cells, std::uint32_t seed) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0));
    const float a = lattice(x0, y0, cells, seed), b = lattice(x0 + 1, y0, cells, seed);
    const float c = lattice(x0, y0 + 1, cells, seed), d = lattice(x0 + 1, y0 + 1, cells, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Octaves from `cells` upwards, each twice as fine and half as strong; 0..1.
float fractal(float u, float v, int cells, int octaves, std::uint32_t seed) {
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(u, v, cells << o, seed + static_cast<std::uint32_t>(o) * 101u) * weight;
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

// How close (u, v) lies to the border between two cells of a jittered grid: 1 on a border,
// falling to 0 inside a cell.
float cellEdge(float u, float v, int cells, std::uint32_t seed) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    float first = 1e9f, second = 1e9f;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const float px = static_cast<float>(cx + i) + lattice(cx + i, cy + j, cells, seed);
            const float py = static_cast<float>(cy + j) + lattice(cx + i, cy + j, cells, seed ^ 0x9e3779b9u);
            const float d = std::hypot(px - x, py - y);
            if (d < first) second = first, first = d;
            else if (d < second) second = d;
        }
    return std::clamp(1.0f - (second - first) * 4.0f, 0.0f, 1.0f);
}

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::vector<std::uint8_t> surfaceNoise(int size, std::uint32_t seed) {
    size = std::max(size, 4);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    const int fine = std::max(size / 4, 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            std::uint8_t* p = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4];
            // Grain: mostly per texel, a little clumped, stretched to use the whole range.
            const float grain = 0.6f * lattice(x, y, size, seed) + 0.4f * valueNoise(u, v, fine, seed + 7u);
            p[0] = byte((grain - 0.5f) * 1.6f + 0.5f);
            p[1] = byte((fractal(u, v, 16, 3, seed + 13u) - 0.5f) * 2.2f + 0.5f);
            p[2] = byte((fractal(u, v, 4, 3, seed + 29u) - 0.5f) * 2.2f + 0.5f);
            p[3] = byte(cellEdge(u, v, 6, seed + 43u));
        }
    return out;
}

}  // namespace pk

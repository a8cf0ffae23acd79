/*
 * Works out on the CPU what light a sky sends from every direction, in the two forms that light a
 * shape. ofSky fills the six faces by asking skyAlong once at each texel's centre; irradiance then
 * sums that cube into nine coefficients for diffuse light, and reflectionLevels gathers it into
 * ever blurrier cubes for mirror light. The sums weigh a texel by texelAngle, because texels near
 * a face's corner cover less of the sphere than those at its middle. Coefficients keep one order
 * throughout, the one set in harmonics.
 */
#include "platform/render/EnvironmentCube.h"

#include <algorithm>
#include <cmath>

namespace pk {

namespace {

// The nine real spherical harmonics: each a constant times a polynomial in the unit direction.
constexpr std::array<float, 9> kHarmonicConstants{0.282095f, 0.488603f, 0.488603f, 0.488603f, 1.092548f,
                                                  1.092548f, 0.315392f, 1.092548f, 0.546274f};
// The order 1, y, z, x, xy, yz, 3z^2 - 1, xz, x^2 - y^2 is shared with kHarmonicConstants, with
// the bands in irradiance and with whoever reads polynomial, so a term can only be moved in all of
// them together. `d` has to be unit length.
std::array<float, 9> harmonics(Vec3 d) {
    const std::array<float, 9> polynomials{1.0f, d.y, d.z, d.x, d.x * d.y, d.y * d.z, 3.0f * d.z * d.z - 1.0f, d.x * d.z,
                                           d.x * d.x - d.y * d.y};
    std::array<float, 9> out{};
    for (std::size_t i = 0; i < 9; ++i) out[i] = kHarmonicConstants[i] * polynomials[i];
    return out;
}

// The area a corner at (x, y) of a face at distance 1 sees, for the solid-angle sums.
float cornerArea(float x, float y) { return std::atan2(x * y, std::sqrt(x * x + y * y + 1.0f)); }

}  // namespace

Vec3 skyAlong(const SkyLook& sky, Vec3 sunDirection, Vec3 sunColor, Vec3 d) {
    // The square root lets the horizon's colour give way quickly: at d.y = 0.25 the sky is already
    // half way to its top colour. Below the horizon the ground is reached in full by d.y = -1/6.
    const Vec3 gradient = d.y >= 0.0f ? glm::mix(sky.horizon, sky.top, std::sqrt(std::clamp(d.y, 0.0f, 1.0f)))
                                      : glm::mix(sky.horizon, sky.ground, std::clamp(-d.y * 6.0f, 0.0f, 1.0f));
    // The light travels along sunDirection, so its negative points at the sun. The floor at 0
    // keeps the glow off the opposite half of the sky, where an even power would otherwise light
    // it again.
    const float s = std::max(glm::dot(d, -sunDirection), 0.0f);
    const float s8 = std::pow(s, 8.0f);
    // s^8 raised to 16 is s^128, the tight core inside the wide glow. At s = 0.95 the wide term is
    // still about 0.66 and the core about 0.001; straight at the sun the two add 0.4 of its
    // colour.
    const float s128 = std::pow(s8, 16.0f);
    return gradient + sunColor * (0.10f * s8 + 0.3f * s128);
}

Vec3 Irradiance::at(Vec3 n) const {
    const std::array<float, 9> y = harmonics(n);
    Vec3 sum(0.0f);
    for (std::size_t i = 0; i < 9; ++i) sum += coefficients[i] * y[i];
    return sum;
}

std::array<Vec3, 9> Irradiance::polynomial() const {
    std::array<Vec3, 9> out{};
    for (std::size_t i = 0; i < 9; ++i) out[i] = coefficients[i] * kHarmonicConstants[i];
    return out;
}

// A size under 1 becomes 1, so a cube made here has at least one texel a face, black until
// written.
EnvironmentCube::EnvironmentCube(int size) : size_(std::max(size, 1)) {
    for (auto& face : faces_) face.assign(static_cast<std::size_t>(size_ * size_), Vec3(0.0f));
}

EnvironmentCube EnvironmentCube::ofSky(const SkyLook& sky, Vec3 sunDirection, Vec3 sunColor, int size) {
    EnvironmentCube cube(size);
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < cube.size_; ++y)
            for (int x = 0; x < cube.size_; ++x) cube.at(f, x, y) = skyAlong(sky, sunDirection, sunColor, cube.direction(f, x, y));
    return cube;
}

// The face's own axis is held at 1 or -1 and the other two come from sc and tc with the signs GL
// gives them, so a texel written here is found again by a shader's lookup. On the four side faces
// tc = -1, the first row, looks upward.
Vec3 EnvironmentCube::direction(int face, float sc, float tc) {
    Vec3 d;
    switch (face) {
        case 0: d = Vec3(1.0f, -tc, -sc); break;
        case 1: d = Vec3(-1.0f, -tc, sc); break;
        case 2: d = Vec3(sc, 1.0f, tc); break;
        case 3: d = Vec3(sc, -1.0f, -tc); break;
        case 4: d = Vec3(sc, -tc, 1.0f); break;
        default: d = Vec3(-sc, -tc, -1.0f); break;
    }
    return glm::normalize(d);
}

Vec3 EnvironmentCube::direction(int face, int x, int y) const {
    const float n = static_cast<float>(size_);
    // The centre lies half a texel in from the edge: with 4 texels a side, x = 0 gives -0.75 and x
    // = 3 gives 0.75.
    return direction(face, (2.0f * static_cast<float>(x) + 1.0f) / n - 1.0f, (2.0f * static_cast<float>(y) + 1.0f) / n - 1.0f);
}

float EnvironmentCube::texelAngle(int x, int y) const {
    const float step = 2.0f / static_cast<float>(size_);
    const float x0 = -1.0f + static_cast<float>(x) * step, y0 = -1.0f + static_cast<float>(y) * step;
    const float x1 = x0 + step, y1 = y0 + step;
    // Corner areas are signed and measured from the face's middle, so adding two opposite corners
    // and taking off the other two leaves just the texel. A single texel covering a face gives 4 *
    // pi/6 = 2pi/3, a sixth of the sphere.
    return cornerArea(x0, y0) - cornerArea(x0, y1) - cornerArea(x1, y0) + cornerArea(x1, y1);
}

Vec3 EnvironmentCube::average() const {
    Vec3 sum(0.0f);
    float weight = 0.0f;
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x) {
                const float w = texelAngle(x, y);
                sum += at(f, x, y) * w;
                weight += w;
            }
    // A cube without texels gathers no weight and comes out black instead of dividing by zero.
    return weight > 0.0f ? sum / weight : Vec3(0.0f);
}

// No division by a total weight is needed, since the texel angles already add up to 4pi. For a
// surround of 1 the first coefficient is 4pi * 0.282095 = 3.545, and Irradiance::at multiplies it
// by 0.282095 again, which gives 1 back.
Irradiance EnvironmentCube::irradiance() const {
    // Projected on the harmonics, then convolved with the cosine (pi, 2pi/3, pi/4 by band)
    // and divided by pi.
    std::array<Vec3, 9> projected{};
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x) {
                const std::array<float, 9> h = harmonics(direction(f, x, y));
                const Vec3 light = at(f, x, y) * texelAngle(x, y);
                for (std::size_t i = 0; i < 9; ++i) projected[i] += light * h[i];
            }
    constexpr std::array<float, 9> band{1.0f, 2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
    Irradiance out;
    for (std::size_t i = 0; i < 9; ++i) out.coefficients[i] = projected[i] * band[i];
    return out;
}

EnvironmentCube EnvironmentCube::halved() const {
    // One texel a face cannot be halved: the loop below would read neighbours that do not exist.
    if (size_ == 1) return *this;
    EnvironmentCube out(size_ / 2);
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < out.size_; ++y)
            for (int x = 0; x < out.size_; ++x)
                out.at(f, x, y) = (at(f, 2 * x, 2 * y) + at(f, 2 * x + 1, 2 * y) + at(f, 2 * x, 2 * y + 1) + at(f, 2 * x + 1, 2 * y + 1)) * 0.25f;
    return out;
}

std::vector<EnvironmentCube> EnvironmentCube::reflectionLevels(int levels) const {
    std::vector<EnvironmentCube> out{*this};
    // The light gathered from a copy no finer than the level, but never coarser than 8 texels
    // a face, so a wide lobe still sees the sun's glow where it is.
    EnvironmentCube source = *this;
    for (int k = 1; k < levels; ++k) {
        // `source` carries over from level to level and only shrinks. From 32 texels it is 16 for
        // level 1 and 8 for level 2, and it stays at 8 for level 3, whose own size is 4.
        const int size = std::max(size_ >> k, 1);
        while (source.size_ > std::max(size, 8)) source = source.halved();
        // A GGX roughness r as a Phong lobe round the mirror direction: exponent 2 / r^4 - 2,
        // a quarter of that about the reflection rather than the half vector; at least a cosine.
        const float roughness = static_cast<float>(k) / static_cast<float>(std::max(levels - 1, 1));
        const float a = roughness * roughness;
        // With 4 levels the roughnesses 1/3, 2/3 and 1 give exponents 40, about 2.03 and 1, the
        // last by the floor. k starts at 1, so `a` is not zero here.
        const float exponent = std::max((2.0f / (a * a) - 2.0f) * 0.25f, 1.0f);
        // Directions whose weight is under a hundredth of the peak's are left out.
        const float cutoff = std::pow(0.01f, 1.0f / exponent);
        struct Sample {
            Vec3 direction, light;
            float angle;
        };
        // Listed once a level, because every texel of the level walks through all of them: 1536
        // texels times 1536 samples for a 16 texel level.
        std::vector<Sample> samples;
        for (int f = 0; f < 6; ++f)
            for (int y = 0; y < source.size_; ++y)
                for (int x = 0; x < source.size_; ++x)
                    samples.push_back({source.direction(f, x, y), source.at(f, x, y), source.texelAngle(x, y)});
        EnvironmentCube level(size);
        for (int f = 0; f < 6; ++f)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const Vec3 n = level.direction(f, x, y);
                    Vec3 sum(0.0f);
                    float weight = 0.0f;
                    for (const Sample& s : samples) {
                        const float c = glm::dot(n, s.direction);
                        // The cutoff is above zero, about 0.89 for an exponent of 40 and 0.01 for
                        // 1, so directions behind `n` drop out too and pow gets a positive base.
                        if (c <= cutoff) continue;
                        const float w = std::pow(c, exponent) * s.angle;
                        sum += s.light * w;
                        weight += w;
                    }
                    level.at(f, x, y) = weight > 0.0f ? sum / weight : Vec3(0.0f);
                }
        out.push_back(std::move(level));
    }
    return out;
}

}  // namespace pk

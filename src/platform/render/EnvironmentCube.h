#pragma once
#include <array>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/visual/Sky.h"

namespace pk {

// The sky seen along `d` (unit) under a sun whose light travels along `sunDirection`, as
// world.glsl's skyColor draws it: the gradient, the sun's glow, the ground below the horizon.
Vec3 skyAlong(const SkyLook& sky, Vec3 sunDirection, Vec3 sunColor, Vec3 d);

// Light arriving on a surface from every direction, as nine spherical-harmonic coefficients
// already convolved with the cosine: `at(n)` is the irradiance on a face turned to `n` over
// pi, so a uniform surround gives back its own colour.
struct Irradiance {
    std::array<Vec3, 9> coefficients{};
    Vec3 at(Vec3 n) const;
    // The coefficients times their harmonics' constants, for a shader to evaluate as
    // c0 + c1 y + c2 z + c3 x + c4 xy + c5 yz + c6 (3z^2 - 1) + c7 xz + c8 (x^2 - y^2)
    // (lit.frag stops after c3: the last five carry little light and cost it every pixel).
    std::array<Vec3, 9> polynomial() const;
};

// Linear colours seen from a point in every direction, on the six faces of a cube in GL's
// cube-map layout (+x, -x, +y, -y, +z, -z; texel rows from t = 0), `size` texels square each.
class EnvironmentCube {
public:
    EnvironmentCube() = default;
    explicit EnvironmentCube(int size);
    // The open sky, with its sun glow and the ground below the horizon.
    static EnvironmentCube ofSky(const SkyLook& sky, Vec3 sunDirection, Vec3 sunColor, int size);

    int size() const { return size_; }
    Vec3& at(int face, int x, int y) { return faces_[static_cast<std::size_t>(face)][static_cast<std::size_t>(y * size_ + x)]; }
    const Vec3& at(int face, int x, int y) const {
        return faces_[static_cast<std::size_t>(face)][static_cast<std::size_t>(y * size_ + x)];
    }
    // The unit direction a texel's centre looks along.
    Vec3 direction(int face, int x, int y) const;
    // GL's lookup: the direction along `(sc, tc)` in -1..1 on `face`.
    static Vec3 direction(int face, float sc, float tc);

    // Every direction weighted alike (each texel by the solid angle it covers).
    Vec3 average() const;
    Irradiance irradiance() const;
    // The mip levels for reflections, from this cube (roughness 0) down to `levels` in all,
    // level k blurred for a roughness of k / (levels - 1): each texel the cube's light
    // gathered round its direction by a lobe that widens with the roughness. Gathered by
    // direction, so neighbouring faces agree at their shared edges and a driver without
    // seamless cube filtering shows no seam.
    std::vector<EnvironmentCube> reflectionLevels(int levels) const;

private:
    // Each texel the mean of the 2 x 2 it covers.
    EnvironmentCube halved() const;
    // The solid angle a texel covers.
    float texelAngle(int x, int y) const;

    int size_ = 0;
    std::array<std::vector<Vec3>, 6> faces_;
};

}  // namespace pk

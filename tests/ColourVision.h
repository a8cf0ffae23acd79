#pragma once
// Colour-vision deficiency simulation for picture tests: Machado, Oliveira and Fernandes
// (2009) at full severity, applied in linear RGB, and CIELAB colour distances (CIE76 ΔE, D65
// white) to say how far apart two colours look.
#include <array>
#include <cmath>

namespace colourvision {

struct Rgb {
    double r = 0, g = 0, b = 0;  // sRGB, 0..1
};

enum class Vision { Normal, Deuteranopia, Protanopia };

inline const char* name(Vision v) {
    switch (v) {
        case Vision::Normal: return "normal";
        case Vision::Deuteranopia: return "deuteranopia";
        case Vision::Protanopia: return "protanopia";
    }
    return "?";
}

inline double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
inline double toSrgb(double l) {
    l = std::fmin(std::fmax(l, 0.0), 1.0);
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
}

inline Rgb simulate(Rgb c, Vision v) {
    using M = std::array<std::array<double, 3>, 3>;
    static constexpr M kDeuteranopia{{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
    static constexpr M kProtanopia{{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
    if (v == Vision::Normal) return c;
    const M& m = v == Vision::Deuteranopia ? kDeuteranopia : kProtanopia;
    const double l[3] = {toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    double o[3];
    for (int i = 0; i < 3; ++i) o[i] = m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2];
    return {toSrgb(o[0]), toSrgb(o[1]), toSrgb(o[2])};
}

inline std::array<double, 3> lab(Rgb c) {
    const double r = toLinear(c.r), g = toLinear(c.g), b = toLinear(c.b);
    const double xyz[3] = {(0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, 0.2126 * r + 0.7152 * g + 0.0722 * b,
                           (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883};
    double f[3];
    for (int i = 0; i < 3; ++i) f[i] = xyz[i] > 0.008856 ? std::cbrt(xyz[i]) : 7.787 * xyz[i] + 16.0 / 116.0;
    return {116.0 * f[1] - 16.0, 500.0 * (f[0] - f[1]), 200.0 * (f[1] - f[2])};
}

// About 2.3 is the smallest difference a person notices; 20 and more is seen at a glance.
inline double deltaE(Rgb a, Rgb b) {
    const auto p = lab(a), q = lab(b);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

}  // namespace colourvision

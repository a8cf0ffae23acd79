#pragma once
// A screenshot read back for picture tests, and the environment that has the game draw with
// software GL.
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

// Under the sanitizers, the GL driver's own allocations are not the game's leaks: Mesa unloads
// its driver at exit, so its leaks cannot be matched by name and leak checking is off for
// these runs (the address checks stay on).
inline const std::vector<std::string> kSoftwareGl = {
    "SDL_VIDEODRIVER=offscreen", "MESA_GLES_VERSION_OVERRIDE=3.0", "MESA_SHADER_CACHE_DISABLE=true",
    "LIBGL_ALWAYS_SOFTWARE=1", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1",
    "LSAN_OPTIONS=suppressions=" + std::string(PARKLINE_DATA_ROOT) + "/../tests/gl-leaks.supp"};

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;

    explicit Picture(const std::string& path) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
        if (data) rgb.assign(data, data + static_cast<std::size_t>(w) * h * 3);
        stbi_image_free(data);
    }
    bool loaded() const { return !rgb.empty(); }
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
    // The share of pixels inside the box (from a "rect" answer) that `test` accepts.
    template <class F>
    double share(const nlohmann::json& r, F test) const {
        const int x0 = std::max(0, static_cast<int>(r["x"].get<double>())),
                  y0 = std::max(0, static_cast<int>(r["y"].get<double>()));
        const int x1 = std::min(w, static_cast<int>(r["x"].get<double>() + r["w"].get<double>())),
                  y1 = std::min(h, static_cast<int>(r["y"].get<double>() + r["h"].get<double>()));
        int hits = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all)
                if (test(at(x, y))) ++hits;
        return all ? static_cast<double>(hits) / all : 0.0;
    }
    // How much neighbouring grey pixels of the lower two thirds differ on average, edges left
    // out: an untextured floor shades evenly (under 1), a grained one does not.
    double grain() const {
        double total = 0.0;
        long n = 0;
        for (int y = h / 3; y < h; ++y)
            for (int x = 0; x + 1 < w; ++x) {
                const unsigned char *a = at(x, y), *b = at(x + 1, y);
                if (spread(a) > 24 || spread(b) > 24) continue;
                const double la = (a[0] + a[1] + a[2]) / 3.0, lb = (b[0] + b[1] + b[2]) / 3.0;
                if (la > 170 || lb > 170 || la < 25 || std::abs(la - lb) > 30) continue;
                total += std::abs(la - lb);
                ++n;
            }
        return n ? total / static_cast<double>(n) : 0.0;
    }
    // Sky-like pixels (blue over red, not a saturated interface blue) in the upper half: how
    // far their brightness ranges (5th to 95th percentile). One flat colour ranges under 5.
    double skyRange() const {
        std::vector<double> sky;
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w; ++x)
                if (skyLike(at(x, y))) sky.push_back((at(x, y)[0] + at(x, y)[1] + at(x, y)[2]) / 3.0);
        if (sky.size() < 100) return 0.0;
        std::sort(sky.begin(), sky.end());
        return sky[sky.size() * 95 / 100] - sky[sky.size() * 5 / 100];
    }
    // The share of the lower half that looks like sky: a void under the course.
    double skyBelow() const {
        long n = 0;
        for (int y = h / 2; y < h; ++y)
            for (int x = 0; x < w; ++x) n += skyLike(at(x, y)) ? 1 : 0;
        return static_cast<double>(n) / (static_cast<double>(w) * (h - h / 2));
    }
    static bool skyLike(const unsigned char* p) { return p[2] > p[0] + 12 && p[2] > 150 && p[2] - p[0] < 140; }
    static int spread(const unsigned char* p) { return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}); }
    // How many distinct colours, coarsely (a blank or one-colour frame has one or two).
    std::size_t colours() const {
        std::set<int> seen;
        for (std::size_t i = 0; i < rgb.size(); i += 3 * 7)
            seen.insert((rgb[i] >> 4) << 8 | (rgb[i + 1] >> 4) << 4 | (rgb[i + 2] >> 4));
        return seen.size();
    }
};


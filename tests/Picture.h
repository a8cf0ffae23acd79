#pragma once
// A screenshot read back for picture tests, and the environment that has the game draw with
// software GL.
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <algorithm>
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
    // How many distinct colours, coarsely (a blank or one-colour frame has one or two).
    std::size_t colours() const {
        std::set<int> seen;
        for (std::size_t i = 0; i < rgb.size(); i += 3 * 7)
            seen.insert((rgb[i] >> 4) << 8 | (rgb[i + 1] >> 4) << 4 | (rgb[i + 2] >> 4));
        return seen.size();
    }
};


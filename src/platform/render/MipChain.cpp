/*
 * Halves images on the CPU with a 2 x 2 average, each level made from the one before it.
 */
#include "platform/render/MipChain.h"

#include <algorithm>
#include <cstddef>

namespace pk {

std::vector<std::uint8_t> halveImage(const std::vector<std::uint8_t>& image, int width, int height, int channels) {
    const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * channels);
    if (image.size() < static_cast<std::size_t>(width) * height * channels) return out;
    for (int y = 0; y < h; ++y) {
        // The clamp keeps a side of one texel in range: at height 1 both rows are row 0.
        const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            for (int c = 0; c < channels; ++c) {
                const auto at = [&](int px, int py) {
                    return static_cast<int>(image[(static_cast<std::size_t>(py) * width + px) * channels + c]);
                };
                // Adding 2 before dividing rounds to nearest: 10, 11, 11, 11 sum to 43 and give
                // 11, not 10.
                out[(static_cast<std::size_t>(y) * w + x) * channels + c] =
                    static_cast<std::uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
            }
        }
    }
    return out;
}

std::vector<std::vector<std::uint8_t>> mipChain(const std::vector<std::uint8_t>& image, int width, int height, int channels) {
    std::vector<std::vector<std::uint8_t>> levels;
    // w and h are the size of the level being halved, not the one made. A 4 x 1 image yields 2 x 1
    // and 1 x 1; a 1 x 1 image yields none.
    for (int w = width, h = height; w > 1 || h > 1; w = std::max(w / 2, 1), h = std::max(h / 2, 1))
        levels.push_back(halveImage(levels.empty() ? image : levels.back(), w, h, channels));
    return levels;
}

}  // namespace pk

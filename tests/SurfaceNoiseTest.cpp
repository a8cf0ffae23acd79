// The detail texture the world's surfaces are shaded from: the same bytes every run, no seam
// where the tile repeats, and every channel using its range.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/SurfaceNoise.h"

namespace {

constexpr int kSize = 64;

int at(const std::vector<std::uint8_t>& t, int x, int y, int c) {
    x = (x + kSize) % kSize, y = (y + kSize) % kSize;
    return t[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4 + static_cast<std::size_t>(c)];
}

TEST(SurfaceNoise, IsTheSameEveryRunAndDiffersBySeed) {
    EXPECT_EQ(pk::surfaceNoise(kSize), pk::surfaceNoise(kSize));
    EXPECT_NE(pk::surfaceNoise(kSize, 1), pk::surfaceNoise(kSize, 2));
    EXPECT_EQ(pk::surfaceNoise(kSize).size(), static_cast<std::size_t>(kSize * kSize * 4));
    EXPECT_EQ(pk::surfaceNoise(0).size(), 4u * 4u * 4u) << "a size too small to tile is raised to the smallest";
}

TEST(SurfaceNoise, WrapsWithoutASeamAndSpreadsEveryChannel) {
    const auto t = pk::surfaceNoise(kSize);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE("channel " + std::to_string(c));
        // Neighbours across the wrap differ no more than neighbours inside the tile do.
        double inside = 0.0, across = 0.0;
        int lo = 255, hi = 0;
        for (int i = 0; i < kSize; ++i) {
            across += std::abs(at(t, kSize - 1, i, c) - at(t, 0, i, c)) + std::abs(at(t, i, kSize - 1, c) - at(t, i, 0, c));
            inside += std::abs(at(t, kSize / 2 - 1, i, c) - at(t, kSize / 2, i, c)) +
                      std::abs(at(t, i, kSize / 2 - 1, c) - at(t, i, kSize / 2, c));
            for (int j = 0; j < kSize; ++j) lo = std::min(lo, at(t, i, j, c)), hi = std::max(hi, at(t, i, j, c));
        }
        EXPECT_LT(across, inside * 1.6 + 2.0 * kSize);
        EXPECT_GT(hi - lo, 150) << "too flat to show as detail";
    }
}

}  // namespace

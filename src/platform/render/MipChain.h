#pragma once
#include <cstdint>
#include <vector>

namespace pk {

// Mipmaps made on the CPU: software GL's own mipmap generation costs tens of milliseconds for
// one texture, a frame's worth at start-up.

// `image` (`channels` bytes a texel, rows top down) at half its size each way, rounded down and
// at least 1, each texel the rounded mean of the 2 x 2 it covers. An odd or single row or
// column folds its last texel in twice rather than reading past it; an image smaller than its
// size says gives zeros.
std::vector<std::uint8_t> halveImage(const std::vector<std::uint8_t>& image, int width, int height, int channels);

// Every level below `image` down to 1 x 1, largest first.
std::vector<std::vector<std::uint8_t>> mipChain(const std::vector<std::uint8_t>& image, int width, int height, int channels);

}  // namespace pk

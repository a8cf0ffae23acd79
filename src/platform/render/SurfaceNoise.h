#pragma once
#include <cstdint>
#include <vector>

namespace pk {

// The detail every procedural surface of the world is shaded from: one square texture that
// wraps seamlessly, made on the CPU once per run (the headless build never asks for it).
// Channels, each spread over 0..255:
//   r  fine grain (a few texels across): asphalt aggregate, gravel, paint speckle
//   g  medium blotches (about a sixteenth of the tile): wear, grass clumps, chipped paint
//   b  large patches (about a quarter of the tile): repairs, stains, terrain colour
//   a  cell edges (a crack network): crazing in concrete, the edges of patches
// The same size and seed always give the same bytes.
std::vector<std::uint8_t> surfaceNoise(int size, std::uint32_t seed = 1);

}  // namespace pk

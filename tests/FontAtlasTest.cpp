#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/render/FontAtlas.h"
#include "platform/render/MipChain.h"

namespace {

using Image = std::vector<std::uint8_t>;

struct HalveCase {
    const char* name;
    int width, height;
    Image image;
    Image expected;
};

// The mipmaps are made on the CPU: odd and single rows or columns must not read past the
// image, and the averages round to the nearest value.
TEST(FontAtlasMipmaps, HalvingAveragesEachTwoByTwoBlock) {
    const std::vector<HalveCase> cases = {
        {"even", 4, 2, {0, 255, 10, 20, 255, 0, 30, 41}, {128, 25}},
        {"rounds half up", 2, 2, {1, 1, 1, 2}, {1}},
        {"odd width folds the last column in", 3, 2, {0, 0, 9, 0, 0, 9}, {0}},
        {"single row", 4, 1, {0, 100, 200, 200}, {50, 200}},
        {"single column", 1, 4, {0, 100, 200, 200}, {50, 200}},
        {"one texel stays", 1, 1, {77}, {77}},
    };
    for (const auto& c : cases) EXPECT_EQ(pk::FontAtlas::halve(c.image, c.width, c.height), c.expected) << c.name;
}

// The surfaces' detail texture is RGBA: each channel averaged on its own, never with its neighbours'.
TEST(FontAtlasMipmaps, ColourImagesHalveChannelByChannel) {
    const Image rgba = {0, 10, 200, 255, 4, 10, 100, 255, 8, 10, 0, 255, 12, 10, 100, 251};
    EXPECT_EQ(pk::halveImage(rgba, 2, 2, 4), (Image{6, 10, 100, 254}));
    const auto chain = pk::mipChain(Image(8 * 2 * 4, 40), 8, 2, 4);  // 4x1, 2x1, 1x1
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0], Image(4 * 4, 40));
    EXPECT_EQ(chain[2], Image(4, 40));
}

TEST(FontAtlasMipmaps, AShortImageGivesABlankLevelNotARead) {
    EXPECT_EQ(pk::FontAtlas::halve(Image{1, 2}, 4, 4), Image(4, 0));
}

TEST(FontAtlasMipmaps, TheChainRunsDownToOneTexel) {
    pk::FontAtlas font;
    ASSERT_TRUE(font.load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
    const auto& mips = font.mipmaps();
    ASSERT_EQ(mips.size(), 11u);  // 1024x512 ... 2x1, 1x1
    EXPECT_EQ(mips.front().size(), std::size_t(pk::FontAtlas::kWidth / 2) * (pk::FontAtlas::kHeight / 2));
    EXPECT_EQ(mips.back().size(), 1u);
    // Glyphs are drawn: the smallest levels still hold some ink.
    EXPECT_GT(mips[mips.size() - 3][0] + mips[mips.size() - 3][1], 0);
}

}  // namespace

#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pk {

// One font baked into a one-channel glyph atlas at one pixel size (drawn scaled, with
// mipmaps): ASCII, Latin-1 and Latin Extended-A, so Portuguese shows its accents, plus the
// few symbols the screens use as icons. A character it lacks draws as '?'.
class FontAtlas {
public:
    struct Glyph {
        float u0, v0, u1, v1;    // in the atlas, 0..1
        float x0, y0, x1, y1;    // quad offsets from the pen at the baseline, in baked pixels
        float advance;
    };
    struct Quad {
        float x0, y0, x1, y1, u0, v0, u1, v1;
    };

    static constexpr int kWidth = 2048;
    static constexpr int kHeight = 1024;
    static constexpr float kBakedSize = 64.0f;

    // False (logged) when the font file cannot be read or packed; text then draws nothing.
    bool load(const std::string& path);
    bool loaded() const { return !glyphs_.empty(); }

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // The mipmaps below the atlas, each half the one before (rounded down, at least 1) down
    // to 1x1: made here, on whichever thread loads the font, because software GL's own
    // mipmap generation costs more than the rest of the renderer's start.
    const std::vector<std::vector<std::uint8_t>>& mipmaps() const { return mipmaps_; }
    // One 2x2 box-filtered level below a `width` x `height` one-channel image.
    static std::vector<std::uint8_t> halve(const std::vector<std::uint8_t>& image, int width, int height);
    const Glyph* glyph(std::uint32_t codepoint) const;
    float ascent() const { return ascent_; }    // baked pixels above the baseline
    float descent() const { return descent_; }  // below (positive)

    // The width of one line at `size` pixels.
    float measure(const std::string& utf8, float size) const;
    // Splits `utf8` into lines no wider than `width` at `size` (words kept whole where they
    // fit; explicit line breaks kept).
    std::vector<std::string> wrap(const std::string& utf8, float size, float width) const;
    // The quads of one line with its pen starting at (x, baseline).
    void lineQuads(const std::string& utf8, float size, float x, float baseline, std::vector<Quad>& out) const;

    static std::vector<std::uint32_t> decode(const std::string& utf8);

private:
    std::vector<std::uint8_t> pixels_;
    std::vector<std::vector<std::uint8_t>> mipmaps_;
    std::unordered_map<std::uint32_t, Glyph> glyphs_;
    float ascent_ = 0.0f;
    float descent_ = 0.0f;
};

}  // namespace pk

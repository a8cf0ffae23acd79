/*
 * Bakes a font file into one single-channel image with its mip levels, then measures, wraps and
 * lays out UTF-8 text from the glyph table. load fills the image and the table at kBakedSize;
 * later calls scale those numbers to the size asked for, so one bake serves all sizes. measure and
 * lineQuads decode text and step by the same advances, which is why a line that wrap found to fit
 * is drawn at that width.
 */
#include "platform/render/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/engine/Log.h"
#include "platform/render/FontGlyphs.h"
#include "platform/render/MipChain.h"

namespace pk {

std::vector<std::uint32_t> FontAtlas::decode(const std::string& s) {
    std::vector<std::uint32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits tell how many bytes follow: 0 none, 110 one, 1110 two, 11110
        // three. Anything else, such as a continuation byte on its own, is -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the string counts as stray, which keeps the reads below
        // inside it. The added 1 only keeps a plain ASCII byte from failing this test.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            // A stray byte: shown as Latin-1 so text from a careless source still reads.
            out.push_back(c);
            ++i;
            continue;
        }
        // The mask strips the length bits. For C3 A9, C3 & 1F leaves 3, and 3 << 6 | 29 gives E9,
        // an e with an acute accent.
        std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool good = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) {
                good = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        // Only the lead byte is used up, so the byte that broke the sequence is read afresh: C3 41
        // gives C3 and then a plain A.
        if (!good) {
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// `data` has to live until the end, since stb_truetype's font info points into it. Pixels and
// glyph numbers are held separately, so nothing needs the file afterwards.
bool FontAtlas::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty()) {
        Log::error("Font \"" + path + "\" could not be read; text will not be drawn");
        return false;
    }
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        Log::error("Font \"" + path + "\" is not a font this game can read; text will not be drawn");
        return false;
    }
    pixels_.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);

    std::vector<int> latin = fontCodepoints();
    std::vector<stbtt_packedchar> packed(latin.size());
    stbtt_pack_range range{};
    range.font_size = kBakedSize;
    range.array_of_unicode_codepoints = latin.data();
    range.num_chars = static_cast<int>(latin.size());
    range.chardata_for_range = packed.data();

    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, pixels_.data(), kWidth, kHeight, 0, 2, nullptr)) {
        Log::error("Font atlas could not be made; text will not be drawn");
        return false;
    }
    // A failure here does not stop the load: the characters that did fit are still usable.
    const int ok = stbtt_PackFontRanges(&pack, data.data(), 0, &range, 1);
    stbtt_PackEnd(&pack);
    if (!ok) Log::info("Font atlas: some characters did not fit");

    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakedSize);
    ascent_ = ascent * scale;
    // Fonts give the descent as a negative number; it is kept as a positive distance below the
    // baseline.
    descent_ = -descent * scale;

    for (std::size_t i = 0; i < latin.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        // An empty box is normal for a space (32) and a no-break space (160). For others the font
        // is asked, and a character it lacks stays out of the table, so glyph() can put '?' in its
        // place.
        if (p.x1 == p.x0 && latin[i] != 32 && latin[i] != 160) {
            if (stbtt_FindGlyphIndex(&info, latin[i]) == 0) continue;  // the font lacks it
        }
        glyphs_[static_cast<std::uint32_t>(latin[i])] =
            Glyph{p.x0 / float(kWidth), p.y0 / float(kHeight), p.x1 / float(kWidth), p.y1 / float(kHeight),
                  p.xoff, p.yoff, p.xoff2, p.yoff2, p.xadvance};
    }
    // Made last, because the smaller levels are averaged from the finished image.
    mipmaps_ = mipChain(pixels_, kWidth, kHeight, 1);
    return true;
}

std::vector<std::uint8_t> FontAtlas::halve(const std::vector<std::uint8_t>& image, int width, int height) {
    return halveImage(image, width, height, 1);
}

// A character without a glyph falls back to '?' and a tab to a space. Null is returned when the
// fallback is missing too, as before a font is loaded, so callers must check.
const FontAtlas::Glyph* FontAtlas::glyph(std::uint32_t cp) const {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return &it->second;
    if (cp == '\t') cp = ' ';
    it = glyphs_.find(cp == ' ' ? ' ' : '?');
    return it == glyphs_.end() ? nullptr : &it->second;
}

float FontAtlas::measure(const std::string& utf8, float size) const {
    float width = 0.0f;
    for (std::uint32_t cp : decode(utf8))
        if (const Glyph* g = glyph(cp)) width += g->advance;
    return width * size / kBakedSize;
}

// Greedy: each word joins the line while the whole still fits. Newlines split paragraphs first,
// and a paragraph gives at least one line, so empty text gives one empty line and "a\n" gives "a"
// and an empty one.
std::vector<std::string> FontAtlas::wrap(const std::string& utf8, float size, float width) const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos) end = utf8.size();
        const std::string paragraph = utf8.substr(start, end - start);
        std::string line;
        std::size_t i = 0;
        while (i <= paragraph.size()) {
            std::size_t space = paragraph.find(' ', i);
            if (space == std::string::npos) space = paragraph.size();
            const std::string word = paragraph.substr(i, space - i);
            const std::string tried = line.empty() ? word : line + " " + word;
            // A word too wide by itself is not broken: with the line empty it is taken whole and
            // runs past `width`.
            if (!line.empty() && measure(tried, size) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = tried;
            }
            i = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Quads are added to what `out` already holds. `x` is the pen, moved on glyph by glyph; a newline
// does not start a new line here, so text is to be split beforehand.
void FontAtlas::lineQuads(const std::string& utf8, float size, float x, float baseline, std::vector<Quad>& out) const {
    const float k = size / kBakedSize;
    for (std::uint32_t cp : decode(utf8)) {
        const Glyph* g = glyph(cp);
        if (!g) continue;
        // A space has no area to draw, yet the pen still moves past it below.
        if (g->x1 > g->x0)
            out.push_back(Quad{x + g->x0 * k, baseline + g->y0 * k, x + g->x1 * k, baseline + g->y1 * k, g->u0, g->v0,
                               g->u1, g->v1});
        x += g->advance * k;
    }
}

}  // namespace pk

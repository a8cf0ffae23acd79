// Writes the characters the game's font atlas holds into FILE, one "U+XXXX" a line, for the
// font cutter (fonttools' pyftsubset).
//   font_glyphs FILE
#include <cstdio>

#include "platform/render/FontGlyphs.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: font_glyphs FILE\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "font_glyphs: cannot write %s\n", argv[1]);
        return 1;
    }
    for (int c : pk::fontCodepoints()) std::fprintf(out, "U+%04X\n", c);
    return std::fclose(out) == 0 ? 0 : 1;
}

#pragma once
#include <vector>

namespace pk {

// The characters the font atlas holds: printable ASCII, Latin-1 and Latin Extended-A (the
// letters of both languages), and the symbols the screens draw as icons (arrows, stars,
// ticks, crosses, play, gear, lock, coins, home, notes, anchor, side switch, clock, view). The
// browser build cuts its font to these, so nothing else needs to be downloaded.
inline std::vector<int> fontCodepoints() {
    std::vector<int> out;
    for (int c = 32; c < 127; ++c) out.push_back(c);
    for (int c = 160; c < 384; ++c) out.push_back(c);
    out.insert(out.end(), {0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2606, 0x25B6, 0x25C0, 0x2713,
                           0x2715, 0x2716, 0x2699, 0x26A0, 0x25CF, 0x2022, 0x2026, 0x20AC, 0x2122,
                           0x2302, 0x266A, 0x266B, 0x21BB, 0x25B2, 0x25BC, 0x2693, 0x21C4, 0x25F7, 0x25C9});
    return out;
}

}  // namespace pk

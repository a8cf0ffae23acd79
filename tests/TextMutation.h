#pragma once
// Random damage to a data file's text for the readers' robustness tests: one to `maxEdits`
// edits, each a changed, deleted or inserted character from what JSON cares about, or a cut.
#include <random>
#include <string>

inline std::string mutateText(std::string text, std::mt19937& rng, int maxEdits) {
    static const char alphabet[] = "{}[]\",:0123456789.-eE truefalsnul\\\n";
    const int edits = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxEdits));
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = rng() % text.size();
        switch (rng() % 4) {
            case 0: text[at] = alphabet[rng() % (sizeof(alphabet) - 1)]; break;
            case 1: text.erase(at, 1 + rng() % 16); break;
            case 2: text.insert(at, 1, alphabet[rng() % (sizeof(alphabet) - 1)]); break;
            case 3: text.resize(at); break;
        }
    }
    return text;
}

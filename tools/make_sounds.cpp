// Writes every clip the game plays into a folder of WAVE files, at build time.
#include <cstdio>
#include <filesystem>

#include "platform/audio/WaveFile.h"
#include "sounds/GameSounds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const auto& recipe : sounds::gameSounds()) {
        const auto path = folder / (recipe.name + ".wav");
        if (!pk::WaveFile::write(path.string(), sounds::makeSound(recipe.name))) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

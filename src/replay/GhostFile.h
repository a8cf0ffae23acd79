#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "replay/CarPose.h"

// The best park of one level, kept as a file of its own in the data folder's "ghosts" folder.
//
// Little-endian, versioned: "PKGH", version (u16), wheels per pose (u16), build index (i32),
// car (i32), seconds used (f32), seconds per pose (f32), pose count (u32), the poses, then a
// CRC-32 of everything before it. A pose is 44 bytes: position (3 x f32), rotation (4 x i16
// over 32767), and per wheel steer (i16, hundredths of a degree), spin (u16, a turn over
// 65536) and travel (i16, millimetres).
//
// Saved atomically (a temporary file, flushed to the disk, renamed over the old one), so a
// kill at any moment leaves the old run or the new one. A file that does not read back whole
// is logged and ignored; the next quicker park replaces it.
class GhostFile {
public:
    struct Run {
        int level = 0;
        int car = 0;
        float seconds = 0.0f;  // the level time the park used
        std::vector<CarPose> poses;  // one per physics step of 0.02 s
    };

    static constexpr std::uint16_t kVersion = 1;
    static constexpr float kStepSeconds = 0.02f;
    // Half an hour of physics steps: more than any level's time.
    static constexpr std::uint32_t kMaxPoses = 90000;

    static std::string encode(const Run& run);
    // The run, or none with `error` saying what is wrong. Never throws.
    static std::optional<Run> decode(std::string_view bytes, std::string& error);

    // <folder>/ghosts/level<index>.ghost
    static std::filesystem::path pathFor(const std::filesystem::path& dataFolder, int level);

    // The run stored at `file`; none, silently, when there is no file; none, logged, when it
    // cannot be read or is damaged.
    static std::optional<Run> load(const std::filesystem::path& file);
    // Replaces the file with `run` atomically; false, logged, when it could not (the old file
    // then stands as it was).
    static bool save(const std::filesystem::path& file, const Run& run);
};

#pragma once
#include <optional>
#include <string>

class ParkScore;

// A level's best park, kept in the store's records under "parkBest" by build index, so it
// lives in the same file as the settings (the browser keeps that file too).
struct ParkBest {
    int score = 0;
    int stars = 0;
    float lateralCm = 0.0f;
    float longitudinalCm = 0.0f;
    float headingDeg = 0.0f;
    int contacts = 0;
    float timeUsedS = 0.0f;

    static constexpr const char* kRecordKind = "parkBest";

    // The stored best of `level`, or none (a damaged record is logged and ignored).
    static std::optional<ParkBest> of(int level);
    // Keeps `park` as the level's best when it beats the stored one (a higher score, then
    // more stars, then less time). True when it was kept.
    static bool offer(int level, const ParkScore& park);

    // The record's text and back; nullopt for text that is not a best park.
    std::string toText() const;
    static std::optional<ParkBest> parse(const std::string& text);
    bool beats(const ParkBest& other) const;
};

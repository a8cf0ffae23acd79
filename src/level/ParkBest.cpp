/*
 * Turns a measured park into a stored record and back. offer copies the figures out of a
 * ParkScore, reads the stored best through of, and writes the new one as JSON text only when there
 * is none yet or beats prefers the new one. Reading goes through parse, which checks the type and
 * range of each field, so a ParkBest taken from the store is either complete or absent.
 */
#include "level/ParkBest.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "level/ParkScore.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

namespace {

using Json = nlohmann::json;

// Whole numbers pass too, so 12 reads as well as 12.0. On failure out keeps its old value.
bool finiteNumber(const Json& j, const char* key, float lo, float hi, float& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return false;
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) return false;
    out = static_cast<float>(v);
    return true;
}

bool wholeNumber(const Json& j, const char* key, int lo, int hi, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    const long long v = it->get<long long>();
    // The range is checked in the wider type, before the cast to int could change the value.
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

std::string ParkBest::toText() const {
    return Json{{"score", score},           {"stars", stars},         {"lateralCm", lateralCm},
                {"longitudinalCm", longitudinalCm}, {"headingDeg", headingDeg}, {"contacts", contacts},
                {"timeUsedS", timeUsedS}}
        .dump();
}

std::optional<ParkBest> ParkBest::parse(const std::string& text) {
    // With exceptions off, malformed text gives a discarded value, which is not an object, so the
    // next check catches it as well.
    const Json j = Json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    ParkBest b;
    const bool ok = wholeNumber(j, "score", 0, 100, b.score) && wholeNumber(j, "stars", 0, 3, b.stars) &&
                    finiteNumber(j, "lateralCm", -100000.0f, 100000.0f, b.lateralCm) &&
                    finiteNumber(j, "longitudinalCm", -100000.0f, 100000.0f, b.longitudinalCm) &&
                    finiteNumber(j, "headingDeg", -180.0f, 180.0f, b.headingDeg) &&
                    wholeNumber(j, "contacts", 0, 1000000, b.contacts) &&
                    finiteNumber(j, "timeUsedS", 0.0f, 100000.0f, b.timeUsedS);
    if (!ok) return std::nullopt;
    return b;
}

bool ParkBest::beats(const ParkBest& other) const {
    if (score != other.score) return score > other.score;
    if (stars != other.stars) return stars > other.stars;
    // A full tie gives false, so the older record stays. At equal score and stars, 18.4 s beats
    // 20.1 s.
    return timeUsedS < other.timeUsedS;
}

std::optional<ParkBest> ParkBest::of(int level) {
    const auto rows = pk::settings().records(kRecordKind);
    auto it = rows.find(level);
    if (it == rows.end()) return std::nullopt;
    // A damaged record counts as none, so the next measured park offered for this level replaces
    // it.
    std::optional<ParkBest> best = parse(it->second);
    if (!best) pk::Log::error("The best park stored for level " + std::to_string(level) + " is damaged; ignoring it");
    return best;
}

bool ParkBest::offer(int level, const ParkScore& park) {
    if (!park.measured) return false;
    ParkBest now;
    now.score = park.score;
    now.stars = park.stars;
    now.lateralCm = park.lateralCm;
    now.longitudinalCm = park.longitudinalCm;
    now.headingDeg = park.headingDeg;
    now.contacts = park.contacts;
    now.timeUsedS = park.timeUsedS;
    if (const std::optional<ParkBest> stored = of(level); stored && !now.beats(*stored)) return false;
    pk::settings().setRecord(kRecordKind, level, now.toText());
    return true;
}

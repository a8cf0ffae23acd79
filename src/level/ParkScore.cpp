/*
 * Measures a finished park in the bay's own frame and turns the errors into a score, a star count
 * and a sentence. During the run noteContact counts touches against the physics step counter. At
 * the win measure calls offsets, scoreFor and starsFor in that order and then sets measured, which
 * freezes both the contacts and the figures. The static functions take what they need as arguments
 * and do not touch the level's state.
 */
#include "level/ParkScore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/Log.h"
#include "level/Words.h"

namespace {

constexpr float kDegrees = 57.29578f;

// (-180, 180]
float wrapDegrees(float d) {
    // fmod leaves a value strictly between -360 and 360, so one correction is enough: 270 becomes
    // -90, and -180 becomes 180.
    d = std::fmod(d, 360.0f);
    if (d <= -180.0f) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

std::string text(const std::string& key) { return words(key); }

// The table's text for `key` with "{0}" replaced by `value`.
std::string filled(const std::string& key, const std::string& value) {
    std::string t = text(key);
    // Only the first "{0}" is replaced, and a text without one comes back unchanged.
    if (const auto at = t.find("{0}"); at != std::string::npos) t.replace(at, 3, value);
    return t;
}

std::string whole(float v) { return std::to_string(static_cast<long>(std::lround(std::fabs(v)))); }

// One decimal, with the decimal sign the player's language writes.
std::string tenths(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(v));
    std::string s = buffer;
    // A result equal to the key itself is taken as no entry, and the point stays.
    const std::string& mark = text("park.decimalMark");
    if (const auto dot = s.find('.'); dot != std::string::npos && mark != "park.decimalMark") s.replace(dot, 1, mark);
    return s;
}

std::string touchesText(int n) {
    if (n == 0) return text("park.noTouches");
    if (n == 1) return text("park.oneTouch");
    return filled("park.touches", std::to_string(n));
}

}  // namespace

void ParkScore::awake() { Instance = this; }
void ParkScore::start() { Instance = this; }

void ParkScore::fixedUpdate() { ++step_; }

void ParkScore::noteContact(pk::SceneObject& what, float impulse) {
    if (measured) return;  // the park is scored as the win found it
    // A non-finite impulse is kept out of the maximum, but the touch itself still counts.
    if (std::isfinite(impulse)) hardestImpulse = std::max(hardestImpulse, impulse);
    // touches_ holds one entry per object with the step of its latest contact, so touching two
    // walls in the same step counts as two.
    auto same = std::find_if(touches_.begin(), touches_.end(), [&](const LastTouch& t) { return t.what.get() == &what; });
    if (same == touches_.end()) {
        touches_.push_back({pk::Ref<pk::SceneObject>(what), step_});
        ++contacts;
        return;
    }
    // The gap is taken from the latest contact, not the first, because the step is refreshed on
    // each call. Contacts with one wall at steps 10, 30 and 50 are one touch, and the next at step
    // 76 is a second one, as 26 is more than 25.
    if (step_ - same->step > kTouchSteps) ++contacts;
    same->step = step_;
}

float ParkScore::yawOf(const pk::Quat& rotation) {
    const pk::Vec3 f = rotation * pk::Vec3(0.0f, 0.0f, 1.0f);
    // The height of the rotated forward is left out, so a car with its nose tilted on a slope
    // keeps its heading.
    return std::atan2(f.x, f.z) * kDegrees;
}

ParkScore::Offsets ParkScore::offsets(const pk::Vec3& bayCentre, float bayYawDeg, bool openAtBack, const pk::Vec3& car,
                                      float carYawDeg, bool eitherWayRound) {
    // Into the bay from its open end; right is up x into (heading grows clockwise from above).
    const float into = openAtBack ? bayYawDeg : bayYawDeg + 180.0f;
    const float r = into / kDegrees;
    const pk::Vec3 inward(std::sin(r), 0.0f, std::cos(r));
    // This is inward turned a quarter clockwise as seen from above. With inward along +z, right is
    // +x, so a car 0.12 to that side gets a lateral offset of 12.
    const pk::Vec3 right(inward.z, 0.0f, -inward.x);
    const pk::Vec3 d = car - bayCentre;
    float heading = wrapDegrees(carYawDeg - into);
    // A car that backed in is measured against the opposite direction: 178 becomes -2, so it is
    // only two degrees off instead of almost fully reversed.
    if (eitherWayRound && std::fabs(heading) > 90.0f) heading = wrapDegrees(heading - 180.0f);
    return {(d.x * right.x + d.z * right.z) * 100.0f, (d.x * inward.x + d.z * inward.z) * 100.0f, heading};
}

// A still, untouched park 12 cm left, 4 cm short and 2 degrees off loses 4.8 + 1 + 5 = 10.8 points
// and scores 89.
int ParkScore::scoreFor(float lateralCm, float longitudinalCm, float headingDeg, float speedKmh, int contacts) {
    // Sideways matters more than depth (the lines are close either side), a degree about as
    // much as 6 cm sideways, a touch a fair slice, and rolling when the clock stops a little.
    const float lost = 0.4f * std::fabs(lateralCm) + 0.25f * std::fabs(longitudinalCm) + 2.5f * std::fabs(headingDeg) +
                       10.0f * static_cast<float>(std::max(0, contacts)) + 2.0f * std::fabs(speedKmh);
    // A NaN would pass through the clamp and has no defined rounding, so a broken measurement
    // scores 0.
    if (!std::isfinite(lost)) return 0;
    return static_cast<int>(std::lround(std::clamp(100.0f - lost, 0.0f, 100.0f)));
}

int ParkScore::starsFor(const std::vector<StarRule>& rules, float lateralCm, float longitudinalCm, float headingDeg,
                        int contacts) {
    int stars = 0;
    for (const StarRule& rule : rules) {
        const bool met = std::fabs(lateralCm) <= rule.cm && std::fabs(longitudinalCm) <= rule.cm &&
                         std::fabs(headingDeg) <= rule.deg && (rule.allowsAnyTouch() || contacts <= rule.touches);
        // Counting stops at the first rule missed, so the order of the rules matters. Under the
        // default rules, 20 cm and 3 degrees off with one touch meets the first two, but the third
        // allows no touch, which leaves two stars.
        if (!met) break;
        ++stars;
    }
    // Three is also the highest count ParkBest::parse accepts, so a larger value here would make
    // stored records unreadable.
    return std::min(stars, 3);
}

void ParkScore::measure(const pk::SceneObject& car, float speed, float timeUsed) {
    if (measured) return;
    const pk::Transform& bay = transform();
    // Where the level's rule asks a heading (nose into the bay) there is only one way round.
    const Offsets o = offsets(bay.position(), yawOf(bay.rotation()), openAtBack, car.transform().position(),
                              yawOf(car.transform().rotation()), !requiredHeading.has_value());
    lateralCm = o.lateralCm;
    longitudinalCm = o.longitudinalCm;
    headingDeg = o.headingDeg;
    // An unusable speed counts as standing still. Passed on as it is, it would make scoreFor
    // return 0 for the whole park.
    speedKmh = std::isfinite(speed) ? speed : 0.0f;
    timeUsedS = std::isfinite(timeUsed) ? std::max(0.0f, timeUsed) : 0.0f;
    score = scoreFor(lateralCm, longitudinalCm, headingDeg, speedKmh, contacts);
    stars = starsFor(starRules, lateralCm, longitudinalCm, headingDeg, contacts);
    measured = true;
    pk::Log::info("Parked: " + describe() + " (score " + std::to_string(score) + ", " + std::to_string(stars) +
                  " stars)");
}

std::string ParkScore::describeRule(const StarRule& rule, int stars) {
    std::string s;
    for (int i = 0; i < stars; ++i) s += "\xE2\x98\x85";  // ★
    s += " " + filled("park.ruleWithin", whole(rule.cm)) + " " + filled("park.ruleAnd", whole(rule.deg));
    // A negative touch limit means any number, and the sentence then says nothing of touches.
    if (rule.touches == 0) s += ", " + text("park.ruleNoTouch");
    else if (rule.touches > 0) s += ", " + filled("park.ruleTouches", std::to_string(rule.touches));
    return s;
}

std::string ParkScore::describe() const {
    // An offset of exactly zero is worded as right, and in the next line as deep.
    const std::string side = filled(lateralCm < 0.0f ? "park.left" : "park.right", whole(lateralCm));
    const std::string depth = filled(longitudinalCm < 0.0f ? "park.short" : "park.deep", whole(longitudinalCm));
    return side + ", " + depth + ", " + filled("park.off", whole(headingDeg)) + ", " + touchesText(contacts) + ", " +
           filled("park.seconds", tenths(timeUsedS));
}

void ParkScore::reflect(pk::Reflector<ParkScore>& r) {
    r.field("lateralCm", &ParkScore::lateralCm)
        .field("longitudinalCm", &ParkScore::longitudinalCm)
        .field("headingDeg", &ParkScore::headingDeg)
        .field("speedKmh", &ParkScore::speedKmh)
        .field("contacts", &ParkScore::contacts)
        .field("hardestImpulse", &ParkScore::hardestImpulse)
        .field("timeUsedS", &ParkScore::timeUsedS)
        .field("score", &ParkScore::score)
        .field("stars", &ParkScore::stars)
        .field("measured", &ParkScore::measured)
        .field("bayLength", &ParkScore::bayLength)
        .field("bayWidth", &ParkScore::bayWidth)
        .method("describe", &ParkScore::describe);
}

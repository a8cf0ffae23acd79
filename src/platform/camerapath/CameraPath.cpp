/*
 * Evaluates a smooth curve through waypoints by distance travelled, and moves an object along it.
 * Each segment is a cubic in its own parameter u, which doesn't advance evenly with distance, so a
 * cached table of sampled lengths translates a distance into a segment and a u. Queries go through
 * that table, which rebuilds itself when the waypoints or the loop flag have changed. The follower
 * adds speed times frame time to its distance, brings it into range and copies the sampled pose to
 * its transform.
 */
#include "platform/camerapath/CameraPath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace pk {

namespace {
constexpr int kSamplesPerSegment = 24;  // for the distance table; points on the curve are exact
constexpr float kTiny = 1e-6f;

// A look rotation needs an up vector that isn't parallel to the direction, so nearly vertical
// travel uses +Z instead of +Y.
Quat facing(const Vec3& direction) {
    const Vec3 up = std::abs(direction.y) > 0.999f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    return glm::quatLookAtLH(direction, up);  // the engine's forward is +Z
}

// Tangent at p1 of the centripetal curve through p0, p1, p2 (knot gaps are square roots of chord lengths).
Vec3 tangentAt(const Vec3& p0, const Vec3& p1, const Vec3& p2, float d01, float d12) {
    // The result is scaled to the p1-p2 segment, with u running 0..1. On a line at 0, 4 and 5 the
    // gaps are 2 and 1, giving 1 + (4/2 - 5/3) = 1.33. Coinciding points would divide by zero, so
    // the plain chord stands in for them.
    const Vec3 chord = p2 - p1;
    if (d01 < kTiny || d12 < kTiny) return chord;
    const float t01 = std::sqrt(d01), t12 = std::sqrt(d12);
    return chord + t12 * ((p1 - p0) / t01 - (p2 - p0) / (t01 + t12));
}
}  // namespace

void CameraPath::reflect(Reflector<CameraPath>& r) {
    r.method("length", &CameraPath::length).field("looped", &CameraPath::looped);
}

// Three waypoints make two segments when open and three when looped, the third leading back to the
// first. Below two waypoints there is nothing to sample by segment.
std::size_t CameraPath::segmentCount() const {
    const std::size_t n = waypoints.size();
    if (n < 2) return 0;
    return looped ? n : n - 1;
}

PathSample CameraPath::sampleSegment(std::size_t segment, float u) const {
    const std::size_t n = waypoints.size();
    // Wraps in both directions; the added count is needed because % keeps the sign, so with four
    // waypoints -1 becomes 3.
    const auto at = [&](std::ptrdiff_t i) -> const PathWaypoint& {
        const auto count = static_cast<std::ptrdiff_t>(n);
        return waypoints[static_cast<std::size_t>(((i % count) + count) % count)];
    };
    const auto i = static_cast<std::ptrdiff_t>(segment);
    const PathWaypoint& w1 = at(i);
    const PathWaypoint& w2 = at(i + 1);
    // Open ends mirror their neighbour, so the curve leaves and arrives along the end chord.
    const bool openStart = !looped && segment == 0;
    // With four waypoints the last open segment is 2, and 2 + 2 reaches the count. A path of two
    // waypoints is open at both ends and comes out as a straight line.
    const bool openEnd = !looped && segment + 2 >= n;
    const Vec3 p1 = w1.position, p2 = w2.position;
    const Vec3 p0 = openStart ? 2.0f * p1 - p2 : at(i - 1).position;
    const Vec3 p3 = openEnd ? 2.0f * p2 - p1 : at(i + 2).position;
    const float r1 = w1.roll, r2 = w2.roll;
    const float r0 = openStart ? 2.0f * r1 - r2 : at(i - 1).roll;
    const float r3 = openEnd ? 2.0f * r2 - r1 : at(i + 2).roll;

    const float d01 = glm::distance(p0, p1), d12 = glm::distance(p1, p2), d23 = glm::distance(p2, p3);
    Vec3 m1 = tangentAt(p0, p1, p2, d01, d12);
    // The end tangent, from the far side: reverse the roles of the points.
    Vec3 m2 = -tangentAt(p3, p2, p1, d23, d12);
    // When both waypoints share a place, zero tangents keep the position there instead of swinging
    // out and back; the roll still eases across the segment.
    if (d12 < kTiny) m1 = m2 = Vec3(0.0f);

    const float u2 = u * u, u3 = u2 * u;
    // Hermite weights: at u = 0 only h00 is 1, giving p1, and at u = 1 only h01 is, giving p2, so
    // neighbouring segments meet exactly.
    const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    PathSample s;
    s.position = h00 * p1 + h10 * m1 + h01 * p2 + h11 * m2;
    const Vec3 velocity = (6 * u2 - 6 * u) * p1 + (3 * u2 - 4 * u + 1) * m1 + (-6 * u2 + 6 * u) * p2 + (3 * u2 - 2 * u) * m2;
    // Roll is blended as plain degrees without wrapping: going from 350 to 10 turns back through
    // 180 rather than on through 360.
    s.roll = 0.5f * (2 * r1 + (-r0 + r2) * u + (2 * r0 - 5 * r1 + 4 * r2 - r3) * u2 + (-r0 + 3 * r1 - 3 * r2 + r3) * u3);

    // The curve can stand still at a point, where its velocity has no direction; the chord is used
    // then, and +Z if that has no length either.
    const float speedHere = glm::length(velocity);
    if (speedHere > kTiny && std::isfinite(speedHere))
        s.direction = velocity / speedHere;
    else if (d12 > kTiny && std::isfinite(d12))
        s.direction = (p2 - p1) / d12;
    else
        s.direction = Vec3(0, 0, 1);
    // Multiplying the roll on the right turns it about the path's own forward axis, not the
    // world's.
    s.rotation = facing(s.direction) * glm::angleAxis(glm::radians(s.roll), Vec3(0, 0, 1));
    return s;
}

// The waypoints are public and can change without notice, so every call compares them with the
// copy taken at the last build. A rebuild replaces the cache even though the method is const, so a
// held reference shows the new contents, and calls from several threads would need a lock.
const CameraPath::Table& CameraPath::table() const {
    if (table_.built && table_.looped == looped && table_.source == waypoints) return table_;
    table_ = Table{};
    table_.source = waypoints;
    table_.looped = looped;
    table_.built = true;
    const std::size_t segments = segmentCount();
    float total = 0.0f;
    for (std::size_t s = 0; s < segments; ++s) {
        table_.segmentStart.push_back(total);
        std::vector<float> along{0.0f};
        Vec3 previous = sampleSegment(s, 0.0f).position;
        float run = 0.0f;
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            const Vec3 p = sampleSegment(s, static_cast<float>(k) / kSamplesPerSegment).position;
            const float step = glm::distance(previous, p);
            // A step that isn't finite counts as zero so that one bad waypoint doesn't spoil all
            // the distances after it.
            run += std::isfinite(step) ? step : 0.0f;
            along.push_back(run);
            previous = p;
        }
        table_.sampled.push_back(std::move(along));
        total += run;
    }
    // The total makes this list one longer than the list of segments. With no segments it holds a
    // single 0, so the length is 0.
    table_.segmentStart.push_back(total);
    return table_;
}

float CameraPath::length() const {
    const Table& t = table();
    return t.segmentStart.empty() ? 0.0f : t.segmentStart.back();
}

float CameraPath::waypointDistance(std::size_t index) const {
    const Table& t = table();
    // On an open path the last waypoint starts no segment, and its index picks up the total at the
    // end of the list.
    if (index >= waypoints.size() || index >= t.segmentStart.size()) return 0.0f;
    return t.segmentStart[index];
}

PathSample CameraPath::evaluate(float t) const {
    if (!std::isfinite(t)) t = 0.0f;
    const float total = length();
    if (total > kTiny) return evaluateAtDistance(t * total);
    // No length to measure by (all waypoints in one place): go by segment instead.
    const std::size_t segments = segmentCount();
    if (segments == 0) return evaluateAtDistance(0.0f);
    t = looped ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
    // With three segments, t = 0.5 gives 1.5: halfway through segment 1. The minimum below keeps t
    // = 1 on the last segment instead of one past it.
    const float x = t * static_cast<float>(segments);
    const auto s = std::min(static_cast<std::size_t>(x), segments - 1);
    return sampleSegment(s, x - static_cast<float>(s));
}

PathSample CameraPath::evaluateAtDistance(float distance) const {
    if (waypoints.empty()) return PathSample{};
    if (waypoints.size() == 1) {
        PathSample s;
        s.position = waypoints[0].position;
        s.roll = waypoints[0].roll;
        s.rotation = glm::angleAxis(glm::radians(s.roll), Vec3(0, 0, 1));
        return s;
    }
    const Table& t = table();
    const float total = t.segmentStart.back();
    if (!std::isfinite(distance)) distance = 0.0f;
    if (!(total > kTiny)) return sampleSegment(0, 0.0f);
    // On a 10-metre loop, 12 becomes 2 and -3 becomes 7.
    if (looped) {
        distance = std::fmod(distance, total);
        if (distance < 0.0f) distance += total;
    } else {
        distance = std::clamp(distance, 0.0f, total);
    }
    const std::size_t segments = t.sampled.size();
    // The segment holding `distance`; the end of an open path is the last segment's end.
    auto it = std::upper_bound(t.segmentStart.begin(), t.segmentStart.begin() + static_cast<std::ptrdiff_t>(segments), distance);
    // With starts 0 and 4 and a total of 10, distance 5 finds segment 1 with 1 left over. The
    // total is left out of the search, so a distance of 10 still lands in segment 1. Among equal
    // starts the last one wins, which passes over segments of no length.
    const std::size_t seg = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, it - t.segmentStart.begin() - 1));
    const float local = distance - t.segmentStart[seg];
    const std::vector<float>& along = t.sampled[seg];
    auto k = std::upper_bound(along.begin(), along.end(), local);
    // If the entries run 0, 1, 2 and so on, a local distance of 1.5 lies between entries 1 and 2,
    // so u is 1.5 / 24. At the segment's end the search runs off the list, and the limit brings it
    // back to the last pair.
    std::size_t hi = std::min<std::size_t>(static_cast<std::size_t>(k - along.begin()), along.size() - 1);
    const std::size_t lo = hi == 0 ? 0 : hi - 1;
    if (hi == lo) hi = lo + 1;
    const float span = along[hi] - along[lo];
    const float f = span > kTiny ? std::clamp((local - along[lo]) / span, 0.0f, 1.0f) : 0.0f;
    const float u = (static_cast<float>(lo) + f) / kSamplesPerSegment;
    return sampleSegment(seg, std::clamp(u, 0.0f, 1.0f));
}

bool CameraPath::setWaypoint(std::size_t index, const PathWaypoint& waypoint) {
    if (index >= waypoints.size()) {
        Log::error("CameraPath on \"" + object().path() + "\": waypoint " + std::to_string(index) +
                   " is past the end of its " + std::to_string(waypoints.size()) + " waypoints; left unchanged");
        return false;
    }
    // The cached table needs no notice, since the next query sees the difference.
    waypoints[index] = waypoint;
    return true;
}

// --- following ----------------------------------------------------------------------------

void PathFollower::reflect(Reflector<PathFollower>& r) {
    r.method("finished", &PathFollower::finished)
        .field("path", &PathFollower::path)
        .field("speed", &PathFollower::speed)
        .field("distance", &PathFollower::distance);
}

// Following clamps the distance to this same length, so the comparison is met exactly on arrival.
// A path without segments never counts as finished.
bool PathFollower::finished() const {
    const CameraPath* p = path.get();
    return p && !p->looped && p->segmentCount() > 0 && distance >= p->length();
}

// Puts the object on the path at its initial distance before any movement is added.
void PathFollower::start() { apply(); }

void PathFollower::update() {
    const CameraPath* p = path.get();
    // A speed that isn't finite is skipped because it would spoil the stored distance for good. A
    // negative speed moves backwards while the object still faces the path's forward direction.
    if (p && std::isfinite(speed)) distance += speed * static_cast<float>(Time::deltaTime());
    apply();
}

void PathFollower::apply() {
    const CameraPath* p = path.get();
    if (!p) {
        // One log line for each spell without a path; finding a path again rearms it.
        if (!reportedMissing_) {
            Log::error("PathFollower on \"" + object().path() + "\": no camera path to follow; it stays put");
            reportedMissing_ = true;
        }
        return;
    }
    reportedMissing_ = false;
    if (p->waypoints.empty()) return;
    const float total = p->length();
    // Keep the distance in range so a long run cannot lose precision.
    if (p->looped && total > 0.0f) {
        distance = std::fmod(distance, total);
        if (distance < 0.0f) distance += total;
    } else {
        // Also covers a loop of no length, where a remainder by zero would not be a number.
        distance = std::clamp(distance, 0.0f, total);
    }
    const PathSample s = p->evaluateAtDistance(distance);
    transform().setPosition(s.position);
    if (followRotation) transform().setRotation(s.rotation);
}

}  // namespace pk

#include "scenes/StopLines.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "scenes/BayRows.h"
#include "scenes/Looks.h"
#include "scenes/RouteArrows.h"

namespace scenes {

namespace {

// A boom's arm is this long from its post (the barrier's own build).
constexpr float kArmLength = 4.0f;
// How far before what it guards a line lies, and how wide a lane's line is off a road piece.
constexpr float kBeforeArm = 1.0f, kBeforeRoad = 0.6f, kBeforeGate = 1.1f;
constexpr float kLaneWidth = 3.5f;
constexpr float kChevronBack = 3.0f;
constexpr float kLineDepth = 0.5f;
constexpr float kEntranceReach = 30.0f;

pk::Vec3 turned(float yawDegrees, const pk::Vec3& v) { return pk::fromEulerDegrees(pk::Vec3(0.0f, yawDegrees, 0.0f)) * v; }
float headingOf(const pk::Vec3& d) { return glm::degrees(std::atan2(d.x, d.z)); }
float flat(const pk::Vec3& a, const pk::Vec3& b) { return a.x * b.x + a.z * b.z; }
pk::Vec3 flatUnit(const pk::Vec3& d) {
    const float l = std::hypot(d.x, d.z);
    return l > 0.0f ? pk::Vec3(d.x / l, 0.0f, d.z / l) : pk::Vec3(0.0f, 0.0f, 1.0f);
}

// Whether (x, z) lies in the box `half` either side of `centre`, turned by `yaw`.
bool within(const pk::Vec3& p, const pk::Vec3& centre, float yaw, float halfAcross, float halfAlong) {
    const pk::Vec3 d = p - centre;
    return std::abs(flat(d, turned(yaw, {1, 0, 0}))) <= halfAcross && std::abs(flat(d, turned(yaw, {0, 0, 1}))) <= halfAlong;
}

// A line in the bay or where the car stands at the start would tell the player to stop where
// the level wants them to go; over no floor there is nothing to paint on.
bool fits(const LevelDescription& level, StopLine& line) {
    const ParkingArea& p = level.parking;
    const pk::Vec3 across = turned(line.heading, {1, 0, 0}), along = turned(line.heading, {0, 0, 1});
    const float near = line.centre.y;
    for (int i = 0; i <= 8; ++i)
        for (const float depth : {-0.5f, 0.5f}) {
            const pk::Vec3 at = line.centre + across * (line.length * (static_cast<float>(i) / 8.0f - 0.5f)) + along * (kLineDepth * depth);
            if (within(at, p.pose.position, p.pose.rotation.y, p.bay.width * 0.5f + 0.2f, p.bay.length * 0.5f + 0.2f)) return false;
            if (within(at, level.start.position, level.start.rotation.y, 1.5f, 3.0f)) return false;
        }
    const std::optional<float> top = floorTopAt(level, line.centre.x, line.centre.z, near);
    if (!top) return false;
    line.centre.y = *top;
    return true;
}

void barrierLines(const LevelDescription& level, std::vector<StopLine>& out) {
    int index = -1;
    for (const Prop& prop : level.props) {
        if (prop.kind != Prop::Kind::Barrier) continue;
        ++index;
        const float yaw = prop.pose.rotation.y;
        const pk::Vec3 middle = prop.pose.position + turned(yaw, {kArmLength * 0.5f, 0, 0});
        const pk::Vec3 normal = turned(yaw, {0, 0, 1});
        // The car comes from where the route waits for this barrier, else from the start.
        pk::Vec3 from = level.start.position;
        for (const RoutePoint& r : level.route.points)
            if (r.gate == index) from = r.at;
        const float side = flat(from - middle, normal) >= 0.0f ? 1.0f : -1.0f;
        StopLine line;
        line.kind = StopLine::Kind::Barrier;
        line.centre = middle + normal * (side * kBeforeArm);
        line.centre.y = prop.pose.position.y;
        line.heading = headingOf(normal * -side);
        line.length = kArmLength;
        if (fits(level, line)) out.push_back(line);
    }
}

// The road across the way at `at`, going from `from`: its half width along the way.
std::optional<float> crossingRoad(const LevelDescription& level, const pk::Vec3& at, const pk::Vec3& way) {
    for (const Piece& p : level.pieces) {
        if (p.kind != Piece::Kind::Road) continue;
        const float yaw = p.pose.rotation.y;
        if (std::abs(flat(turned(yaw, {0, 0, 1}), way)) > 0.5f) continue;  // along the way, not across it
        if (within(at, p.pose.position, yaw, p.size.x * 0.5f, p.size.z * 0.5f)) return p.size.x * 0.5f;
    }
    return std::nullopt;
}

// The line across the lane the car waits in: wall to wall where walls run beside it (a
// walled approach), else the half of a road piece under it that runs its way (its side of the
// road), else a lane's width about the route.
void spanLane(const LevelDescription& level, const pk::Vec3& at, const pk::Vec3& way, StopLine& line) {
    const pk::Vec3 across(way.z, 0.0f, -way.x);
    float left = 0.0f, right = 0.0f;
    for (const Piece& p : level.pieces) {
        if (p.kind != Piece::Kind::Wall) continue;
        const float yaw = p.pose.rotation.y;
        const pk::Vec3 along = turned(yaw, {0, 0, 1});
        if (std::abs(flat(along, way)) < 0.9f) continue;
        if (std::abs(flat(at - p.pose.position, along)) > p.size.z * 0.5f) continue;
        const float side = flat(p.pose.position - at, across);
        const float gap = std::abs(side) - p.size.x * 0.5f;
        if (gap <= 0.0f || gap > 6.0f) continue;
        float& nearest = side > 0.0f ? right : left;
        if (nearest == 0.0f || gap < nearest) nearest = gap;
    }
    if (left > 0.0f && right > 0.0f) {
        line.length = left + right;
        line.centre += across * ((right - left) * 0.5f);
        return;
    }
    line.length = kLaneWidth;
    for (const Piece& p : level.pieces) {
        if (p.kind != Piece::Kind::Road) continue;
        const float yaw = p.pose.rotation.y;
        if (std::abs(flat(turned(yaw, {0, 0, 1}), way)) < 0.9f) continue;
        if (within(at, p.pose.position, yaw, p.size.x * 0.5f, p.size.z * 0.5f)) line.length = std::min(kLaneWidth * 1.5f, p.size.x * 0.5f);
    }
}

void junctionLines(const LevelDescription& level, std::vector<StopLine>& out) {
    for (const RoutePoint& r : level.route.points) {
        if (!r.clearOf) continue;
        const pk::Vec3 way = flatUnit(*r.clearOf - r.at);
        const float toJunction = flat(*r.clearOf - r.at, way);
        const std::optional<float> half = crossingRoad(level, *r.clearOf, way);
        StopLine line;
        line.kind = StopLine::Kind::Junction;
        // At the crossing road's edge, else just ahead of the car waiting there.
        const float along = half ? toJunction - *half - kBeforeRoad : std::min(3.0f, toJunction * 0.5f);
        line.centre = r.at + way * along;
        line.centre.y = 0.0f;
        line.heading = headingOf(way);
        spanLane(level, r.at, way, line);
        line.chevron = along > kChevronBack;
        if (fits(level, line)) out.push_back(line);
    }
}

// The car park's gate: on a level with rows of bays, the last checkpoint the route drives
// through on its way to the bay, if it stands near enough to be the way in; the line on the
// side the route comes from. (Elsewhere a checkpoint is only a gate to drive through.)
void entranceLine(const LevelDescription& level, std::vector<StopLine>& out) {
    if (rowBays(level, std::nullopt).empty()) return;
    std::vector<pk::Vec3> way{level.start.position};
    for (const RoutePoint& r : level.route.points) way.push_back(r.at);
    std::optional<StopLine> last;
    for (std::size_t i = 1; i < way.size(); ++i)
        for (const Area& gate : level.checkpoints) {
            const float yaw = gate.pose.rotation.y;
            const pk::Vec3 normal = turned(yaw, {0, 0, 1});
            const float a = flat(way[i - 1] - gate.pose.position, normal), b = flat(way[i] - gate.pose.position, normal);
            if ((a > 0.0f) == (b > 0.0f) || a == b) continue;
            const pk::Vec3 crossing = way[i - 1] + (way[i] - way[i - 1]) * (a / (a - b));
            if (std::abs(flat(crossing - gate.pose.position, turned(yaw, {1, 0, 0}))) > gate.size.x * 0.5f) continue;
            if (glm::distance(gate.pose.position, level.parking.pose.position) > kEntranceReach) continue;
            const float side = a > 0.0f ? 1.0f : -1.0f;
            StopLine line;
            line.kind = StopLine::Kind::Entrance;
            line.centre = gate.pose.position + normal * (side * (gate.size.z * 0.5f + kBeforeGate));
            line.centre.y = gate.pose.position.y - gate.size.y * 0.5f;
            line.heading = headingOf(normal * -side);
            line.length = gate.size.x;
            last = line;
        }
    if (last && fits(level, *last)) out.push_back(*last);
}

}  // namespace

std::vector<StopLine> stopLines(const LevelDescription& level) {
    std::vector<StopLine> out;
    barrierLines(level, out);
    junctionLines(level, out);
    entranceLine(level, out);
    return out;
}

pk::SceneObject& paintStopLines(const std::vector<StopLine>& lines, pk::SceneObject* parent) {
    // Level with the route's arrows, clear of the road deck and its lines.
    constexpr float kLift = 0.03f, kPaint = 0.02f;
    pk::BuildScope scope;
    auto& root = pk::create("StopLines", parent);
    root.isStatic = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const StopLine& l = lines[i];
        auto& o = pk::create("StopLine" + std::to_string(i + 1), &root);
        o.isStatic = true;
        o.transform().setPosition(l.centre + pk::Vec3(0.0f, kLift, 0.0f));
        o.transform().setRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, l.heading, 0.0f)));
        addVisual(o, pk::MeshKind::Box, pk::Vec3(l.length, kPaint, kLineDepth), "stopLine").setCastsShadow(false);
        if (!l.chevron) continue;
        // Two bars meeting in a point towards the line, on the way up to it.
        auto& chevron = pk::create("Chevron", &o);
        chevron.isStatic = true;
        chevron.transform().setLocalPosition(pk::Vec3(0.0f, 0.0f, -kChevronBack));
        for (const float side : {-1.0f, 1.0f}) {
            auto& bar = pk::create(side < 0.0f ? "BarL" : "BarR", &chevron);
            bar.isStatic = true;
            bar.transform().setLocalPosition(pk::Vec3(side * 0.45f, 0.0f, -0.45f));
            bar.transform().setLocalRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, -side * 45.0f, 0.0f)));
            addVisual(bar, pk::MeshKind::Box, pk::Vec3(0.3f, kPaint, 1.5f), "stopLine").setCastsShadow(false);
        }
    }
    return root;
}

}  // namespace scenes

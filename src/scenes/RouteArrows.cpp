#include "scenes/RouteArrows.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "scenes/Looks.h"

namespace scenes {

namespace {

// How far above the last height a floor may be and still be the road ahead (a ramp's rise
// between two arrows); anything higher is a deck passing overhead.
constexpr float kClimb = 1.5f;

bool isFloor(Piece::Kind kind) { return std::string(pieceTag(kind)) == "Floor"; }

// Where the vertical line through (x, z) leaves the top of the piece, if it passes through it.
std::optional<float> topOf(const Piece& piece, float x, float z) {
    if (piece.kind == Piece::Kind::Curve) {
        // The deck's top is at the curve's centre height, between its two edges and headings.
        const float dx = x - piece.pose.position.x, dz = z - piece.pose.position.z;
        const float r = std::hypot(dx, dz);
        if (std::abs(r - piece.radius) > piece.size.x * 0.5f) return std::nullopt;
        float a = glm::degrees(std::atan2(dx, dz));
        const float lo = std::min(piece.fromDegrees, piece.toDegrees), hi = std::max(piece.fromDegrees, piece.toDegrees);
        while (a < lo) a += 360.0f;
        while (a - 360.0f >= lo) a -= 360.0f;
        if (a > hi) return std::nullopt;
        return piece.pose.position.y;
    }
    // The line in the piece's own space: origin + t * direction, t the world height.
    const pk::Quat inverse = glm::inverse(pk::fromEulerDegrees(piece.pose.rotation));
    const pk::Vec3 origin = inverse * (pk::Vec3(x, 0.0f, z) - piece.pose.position);
    const pk::Vec3 direction = inverse * pk::Vec3(0.0f, 1.0f, 0.0f);
    const pk::Vec3 half = piece.size * 0.5f;
    if (piece.kind == Piece::Kind::Wedge) {
        // Foot at local z = -l on the floor, top edge size.y high at +l.
        const float l = half.z, h = piece.size.y;
        // Solve origin.y + t d.y = h (origin.z + t d.z + l) / (2l) for t.
        const float k = h / (2.0f * l);
        const float denominator = direction.y - k * direction.z;
        if (std::abs(denominator) < 1e-6f) return std::nullopt;
        const float t = (k * (origin.z + l) - origin.y) / denominator;
        const pk::Vec3 p = origin + direction * t;
        if (std::abs(p.x) > half.x || std::abs(p.z) > l) return std::nullopt;
        return t;
    }
    // A box: the highest t at which the line is still inside every slab.
    float enter = -1e9f, leave = 1e9f;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(direction[axis]) < 1e-6f) {
            if (std::abs(origin[axis]) > half[axis]) return std::nullopt;
            continue;
        }
        float t0 = (-half[axis] - origin[axis]) / direction[axis];
        float t1 = (half[axis] - origin[axis]) / direction[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    if (enter > leave) return std::nullopt;
    return leave;
}

}  // namespace

std::optional<float> floorTopAt(const LevelDescription& level, float x, float z, float near) {
    std::optional<float> best;
    for (const Piece& piece : level.pieces) {
        if (!isFloor(piece.kind)) continue;
        const std::optional<float> top = topOf(piece, x, z);
        if (top && *top <= near + kClimb && (!best || *top > *best)) best = top;
    }
    return best;
}

std::vector<ArrowSpot> routeArrows(const LevelDescription& level, const ArrowSpacing& spacing) {
    std::vector<pk::Vec3> way{level.start.position};
    for (const RoutePoint& p : level.route.points) way.push_back(p.at);
    if (level.route.loop && level.route.points.size() > 1) way.push_back(level.route.points.front().at);

    float total = 0.0f;
    for (std::size_t i = 1; i < way.size(); ++i)
        total += std::hypot(way[i].x - way[i - 1].x, way[i].z - way[i - 1].z);
    const float last = level.route.loop ? total : total - spacing.endGap;

    std::vector<ArrowSpot> spots;
    if (spacing.every <= 0.0f) return spots;
    float height = level.start.position.y;
    float legStart = 0.0f;
    std::size_t leg = 1;
    for (float s = spacing.first; s <= last + 1e-4f && leg < way.size(); s += spacing.every) {
        // The leg holding distance s.
        float length = std::hypot(way[leg].x - way[leg - 1].x, way[leg].z - way[leg - 1].z);
        while (leg < way.size() && s > legStart + length) {
            legStart += length;
            ++leg;
            if (leg < way.size()) length = std::hypot(way[leg].x - way[leg - 1].x, way[leg].z - way[leg - 1].z);
        }
        if (leg >= way.size() || length <= 0.0f) break;
        const pk::Vec3 from = way[leg - 1], to = way[leg];
        const float t = (s - legStart) / length;
        const float x = from.x + (to.x - from.x) * t, z = from.z + (to.z - from.z) * t;
        const std::optional<float> top = floorTopAt(level, x, z, height);
        if (!top) continue;  // over a gap: nothing to paint on
        height = *top;
        spots.push_back(ArrowSpot{pk::Vec3(x, *top, z), glm::degrees(std::atan2(to.x - from.x, to.z - from.z))});
    }
    return spots;
}

pk::SceneObject& paintRouteArrows(const std::vector<ArrowSpot>& spots, pk::SceneObject* parent) {
    // Just clear of the road deck and its markings, as the bay's paint is.
    constexpr float kLift = 0.03f;
    constexpr float kThickness = 0.02f;
    const pk::Vec3 size(1.3f, kThickness, 2.8f);
    pk::BuildScope scope;
    auto& root = pk::create("RouteArrows", parent);
    root.isStatic = true;
    for (std::size_t i = 0; i < spots.size(); ++i) {
        auto& arrow = pk::create("RouteArrow" + std::to_string(i + 1), &root);
        arrow.isStatic = true;
        arrow.transform().setPosition(spots[i].at + pk::Vec3(0.0f, kLift, 0.0f));
        arrow.transform().setRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, spots[i].heading, 0.0f)));
        addVisual(arrow, pk::MeshKind::Arrow, size, "routeArrow").setCastsShadow(false);
    }
    return root;
}

}  // namespace scenes

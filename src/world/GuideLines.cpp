#include "world/GuideLines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/engine/Appearance.h"
#include "platform/engine/Settings.h"

namespace {
constexpr float kThickness = 0.01f;

// The front and rear axles' z in the car's space, from its wheels.
std::pair<float, float> axles(const pk::Vehicle& vehicle) {
    if (vehicle.wheels.empty()) return {0.0f, 0.0f};
    float front = -std::numeric_limits<float>::infinity(), rear = std::numeric_limits<float>::infinity();
    for (const pk::WheelDef& w : vehicle.wheels) {
        front = std::max(front, w.position.z);
        rear = std::min(rear, w.position.z);
    }
    return {front, rear};
}

// Where the road is in the car's space: under the wheels as they stand on their springs now
// (a loaded car sits lower than its origin's rest height).
float groundHeight(const pk::Vehicle& vehicle) {
    if (vehicle.wheels.empty()) return 0.0f;
    float sum = 0.0f;
    for (std::size_t i = 0; i < vehicle.wheels.size(); ++i) {
        const pk::WheelDef& w = vehicle.wheels[i];
        sum += w.position.y - w.suspensionRestLength + vehicle.wheelState(static_cast<int>(i)).suspensionTravel - w.radius;
    }
    return sum / static_cast<float>(vehicle.wheels.size());
}
}  // namespace

void GuideLines::awake() {
    auto& root = pk::create("GuideLines", &object());
    root_ = root;
    const auto piece = [](const char* name, pk::SceneObject& parent, pk::Vec3 size, const pk::Material& look) {
        auto& p = pk::create(name, &parent);
        p.add<pk::Visual>(pk::MeshKind::Box, size, look).setCastsShadow(false);
        return pk::Ref<pk::SceneObject>(p);
    };
    // Two lines of kSteps pieces each, then a bar per whole metre, then their edges alike.
    const int bars = static_cast<int>(std::floor(length + 1e-4f));
    for (int i = 0; i < 2 * kSteps; ++i) lines_.push_back(piece("Line", root, pk::Vec3(kLineWidth, kThickness, 0.1f), material));
    for (int m = 1; m <= bars; ++m)
        marks_.push_back(piece(("Mark" + std::to_string(m)).c_str(), root, pk::Vec3(1.0f, kThickness, kMarkDepth), material));
    auto& edges = pk::create("Edges", &root);
    edges_ = edges;
    for (int i = 0; i < 2 * kSteps; ++i) lineEdges_.push_back(piece("LineEdge", edges, pk::Vec3(kLineWidth, kThickness, 0.1f), edgeMaterial));
    for (int m = 1; m <= bars; ++m) markEdges_.push_back(piece("MarkEdge", edges, pk::Vec3(1.0f, kThickness, kMarkDepth), edgeMaterial));
    edges.setActive(pk::Appearance::highContrast());
    root.setActive(false);
}

GuidePath::Geometry GuideLines::geometry(const pk::Vehicle& vehicle, bool backwards) const {
    const auto [front, rear] = axles(vehicle);
    GuidePath::Geometry g;
    g.wheelbase = front - rear;
    g.rearAxleZ = rear;
    g.halfWidth = halfWidth;
    g.cornerZ = backwards ? rearZ : frontZ;
    return g;
}

float GuideLines::curvatureNow(const pk::Vehicle& vehicle) {
    const auto [front, rear] = axles(vehicle);
    std::vector<pk::Vec2> steered;
    for (std::size_t i = 0; i < vehicle.wheels.size(); ++i)
        if (vehicle.wheels[i].steered)
            steered.emplace_back(vehicle.wheels[i].position.x, vehicle.wheelState(static_cast<int>(i)).steerDegrees);
    return GuidePath::curvatureOf(front - rear, steered);
}

bool GuideLines::wanted(const pk::Vehicle& vehicle, bool& backwards) {
    // The switch as it stands now: changed mid-level, it takes effect at once.
    enabledBySetting = switch_.on(pk::settings());
    if (!enabledBySetting) return false;
    if (vehicle.gear() < 0) {
        backwards = true;
        return true;
    }
    if (std::abs(vehicle.speedKmh()) >= nearBayKmh) return false;
    if (!bay_) bay_ = pk::findWithTag("Parking");
    if (!bay_) return false;
    const pk::Vec3 d = bay_->transform().position() - transform().position();
    backwards = false;
    return d.x * d.x + d.z * d.z < nearBayMetres * nearBayMetres;
}

void GuideLines::show(bool on) {
    shown_ = on;
    if (root_ && root_->activeSelf() != on) root_->setActive(on);
}

void GuideLines::lateUpdate() {
    const pk::Vehicle* vehicle = object().get<pk::Vehicle>();
    bool backwards = true;
    if (!vehicle || !wanted(*vehicle, backwards)) {
        show(false);
        return;
    }
    backwards_ = backwards;
    draw(*vehicle);
    // The look as it is now: switched mid-level, the edges come and go with it.
    if (edges_ && edges_->activeSelf() != pk::Appearance::highContrast()) edges_->setActive(pk::Appearance::highContrast());
    show(true);
}

void GuideLines::lay(pk::SceneObject* piece, pk::Vec2 from, pk::Vec2 to, float width, float lift) {
    if (!piece) return;
    const pk::Vec2 mid = (from + to) * 0.5f, d = to - from;
    const float along = glm::length(d);
    piece->transform().setLocalPosition(pk::Vec3(mid.x, ground_ + lift, mid.y));
    // A box's length runs along its z: turned so +z points from `from` to `to`.
    piece->transform().setLocalRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, glm::degrees(std::atan2(d.x, d.y)), 0.0f)));
    if (auto* v = piece->get<pk::Visual>()) v->setSize(pk::Vec3(width, kThickness, std::max(along, 0.01f)));
}

void GuideLines::layBar(pk::SceneObject* bar, pk::Vec2 mid, float heading, pk::Vec3 size, float lift) {
    if (!bar) return;
    bar->transform().setLocalPosition(pk::Vec3(mid.x, ground_ + lift, mid.y));
    bar->transform().setLocalRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, glm::degrees(heading), 0.0f)));
    if (auto* v = bar->get<pk::Visual>()) v->setSize(size);
}

void GuideLines::draw(const pk::Vehicle& vehicle) {
    const float ground = groundHeight(vehicle), k = curvatureNow(vehicle);
    // Held steady (the usual case while reversing), the strip stays where it was drawn.
    if (drawn_ && drawnBackwards_ == backwards_ && std::abs(k - curvature_) < 1e-5f && std::abs(ground - ground_) < 1e-3f)
        return;
    drawn_ = true;
    drawnBackwards_ = backwards_;
    curvature_ = k;
    ground_ = ground;
    strip_ = GuidePath::strip(geometry(vehicle, backwards_), k, length, kSteps, backwards_);
    const auto side = [&](const std::vector<pk::Vec2>& points, std::size_t at, std::size_t piece) {
        // A little longer than the chord, so neighbouring pieces meet without a gap on a
        // curve; the edge reaches past the line's ends as far as past its sides.
        const pk::Vec2 d = points[at + 1] - points[at];
        const pk::Vec2 from = points[at] - d * 0.05f, to = points[at + 1] + d * 0.05f;
        const pk::Vec2 past = glm::length(d) > 1e-6f ? glm::normalize(d) * kEdge : pk::Vec2(0.0f);
        lay(lines_[piece].get(), from, to, kLineWidth, kLift);
        lay(lineEdges_[piece].get(), from - past, to + past, kLineWidth + 2.0f * kEdge, kLift - kEdgeDrop);
    };
    for (int i = 0; i < kSteps; ++i) {
        const auto at = static_cast<std::size_t>(i);
        side(strip_.left, at, at);
        side(strip_.right, at, at + kSteps);
    }
    for (std::size_t m = 0; m < marks_.size() && m < strip_.markLeft.size(); ++m) {
        // Square to the car where it will stand, a little past each line; the first metre's
        // bar is bolder, so the nearest mark reads without its colour.
        const pk::Vec2 a = strip_.markLeft[m], b = strip_.markRight[m], mid = (a + b) * 0.5f;
        const pk::Vec3 size(glm::length(b - a) + 0.24f, kThickness, m == 0 ? kMarkDepth * 1.6f : kMarkDepth);
        layBar(marks_[m].get(), mid, strip_.markHeading[m], size, kLift);
        layBar(markEdges_[m].get(), mid, strip_.markHeading[m], size + pk::Vec3(2.0f * kEdge, 0.0f, 2.0f * kEdge),
               kLift - kEdgeDrop);
    }
}

void GuideLines::reflect(pk::Reflector<GuideLines>& r) {
    r.field("enabledBySetting", &GuideLines::enabledBySetting)
        .field("length", &GuideLines::length)
        .field("nearBayKmh", &GuideLines::nearBayKmh)
        .field("nearBayMetres", &GuideLines::nearBayMetres)
        .method("shown", &GuideLines::shown)
        .method("backwards", &GuideLines::backwards);
}

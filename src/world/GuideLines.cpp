#include "world/GuideLines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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
    // Two lines of kSteps pieces each, then a bar per whole metre.
    for (int i = 0; i < 2 * kSteps; ++i) {
        auto& piece = pk::create("Line", &root);
        piece.add<pk::Visual>(pk::MeshKind::Box, pk::Vec3(kLineWidth, kThickness, 0.1f), material).setCastsShadow(false);
        lines_.emplace_back(piece);
    }
    for (int m = 1; static_cast<float>(m) <= length + 1e-4f; ++m) {
        auto& bar = pk::create("Mark" + std::to_string(m), &root);
        bar.add<pk::Visual>(pk::MeshKind::Box, pk::Vec3(1.0f, kThickness, kMarkDepth), material).setCastsShadow(false);
        marks_.emplace_back(bar);
    }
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
    show(true);
}

void GuideLines::lay(pk::SceneObject& piece, pk::Vec2 from, pk::Vec2 to, float width) {
    const pk::Vec2 mid = (from + to) * 0.5f, d = to - from;
    const float along = glm::length(d);
    piece.transform().setLocalPosition(pk::Vec3(mid.x, ground_ + kLift, mid.y));
    // A box's length runs along its z: turned so +z points from `from` to `to`.
    piece.transform().setLocalRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, glm::degrees(std::atan2(d.x, d.y)), 0.0f)));
    if (auto* v = piece.get<pk::Visual>()) v->setSize(pk::Vec3(width, kThickness, std::max(along, 0.01f)));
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
    for (int i = 0; i < kSteps; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // A little longer than the chord, so neighbouring pieces meet without a gap on a curve.
        const pk::Vec2 l = strip_.left[at + 1] - strip_.left[at], r = strip_.right[at + 1] - strip_.right[at];
        if (auto* piece = lines_[at].get()) lay(*piece, strip_.left[at] - l * 0.05f, strip_.left[at + 1] + l * 0.05f, kLineWidth);
        if (auto* piece = lines_[at + kSteps].get())
            lay(*piece, strip_.right[at] - r * 0.05f, strip_.right[at + 1] + r * 0.05f, kLineWidth);
    }
    for (std::size_t m = 0; m < marks_.size() && m < strip_.markLeft.size(); ++m) {
        pk::SceneObject* bar = marks_[m].get();
        if (!bar) continue;
        // Square to the car where it will stand, a little past each line; the first metre's
        // bar is bolder, so the nearest mark reads without its colour.
        const pk::Vec2 a = strip_.markLeft[m], b = strip_.markRight[m], mid = (a + b) * 0.5f;
        bar->transform().setLocalPosition(pk::Vec3(mid.x, ground_ + kLift, mid.y));
        bar->transform().setLocalRotation(
            pk::fromEulerDegrees(pk::Vec3(0.0f, glm::degrees(strip_.markHeading[m]), 0.0f)));
        if (auto* v = bar->get<pk::Visual>())
            v->setSize(pk::Vec3(glm::length(b - a) + 0.24f, kThickness, m == 0 ? kMarkDepth * 1.6f : kMarkDepth));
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

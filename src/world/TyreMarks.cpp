/*
 * Turns tyre slip into pieces of mark on the floor. Each physics step, fixedUpdate compares every
 * wheel in contact with the point where its mark last ended, and passes a segment to lay once the
 * wheel has moved far enough. A wheel that stops sliding or leaves the floor forgets that point,
 * so its next skid starts afresh instead of being joined to the last one. lay then stretches a box
 * over the segment.
 */
#include "world/TyreMarks.h"

#include <cmath>

#include "platform/vehicle/Vehicle.h"
#include "platform/visual/Visual.h"

void TyreMarks::fixedUpdate() {
    auto* car = object().get<pk::Vehicle>();
    if (!car) return;
    last_.resize(car->wheels.size());
    const bool sliding = car->tyreSlip() >= kMinSlip;
    for (std::size_t i = 0; i < car->wheels.size(); ++i) {
        const int w = static_cast<int>(i);
        if (!sliding || !car->wheelInContact(w)) {
            last_[i].reset();
            continue;
        }
        // Where the tyre meets the floor: under its centre by its radius.
        const pk::Vec3 at = car->wheelPose(w).first - pk::Vec3(0.0f, car->wheels[i].radius, 0.0f);
        // A pose that is not finite is skipped before it can become an end point; the stored one
        // stays, and the mark goes on from there.
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) continue;
        if (!last_[i]) {
            last_[i] = at;
        } else if (glm::length(at - *last_[i]) >= kStepMetres) {
            lay(*last_[i], at);
            last_[i] = at;
        }
    }
}

void TyreMarks::lay(const pk::Vec3& from, const pk::Vec3& to) {
    if (!root_) {
        auto& root = pk::create("TyreMarks");
        root.isStatic = true;
        root_ = root;
    }
    pk::SceneObject* mark = nullptr;
    if (static_cast<int>(marks_.size()) < kMaxMarks) {
        mark = &pk::create("Mark", root_.get());
        mark->add<pk::Visual>(pk::MeshKind::Box, pk::Vec3(0.2f, 0.004f, 1.0f), look).setCastsShadow(false);
        marks_.push_back(*mark);
    } else {
        // Once the list is full, laid serves as a ring index: at 240 the next piece takes over box
        // 0, at 241 box 1.
        mark = marks_[static_cast<std::size_t>(laid % kMaxMarks)].get();
    }
    ++laid;
    if (!mark) return;
    const pk::Vec3 d = to - from;
    const float length = std::hypot(d.x, d.z);
    // Just above the floor, along the way the wheel went.
    mark->transform().setPosition((from + to) * 0.5f + pk::Vec3(0.0f, 0.012f, 0.0f));
    // Height differences are ignored, so the box lies level; a wheel moving along +x gives a yaw
    // of 90 degrees.
    mark->transform().setRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, glm::degrees(std::atan2(d.x, d.z)), 0.0f)));
    // The extra 0.05 makes neighbouring pieces overlap instead of showing gaps where the direction
    // changes.
    mark->transform().setLocalScale(pk::Vec3(1.0f, 1.0f, length + 0.05f));
}

void TyreMarks::reflect(pk::Reflector<TyreMarks>& r) { r.field("laid", &TyreMarks::laid); }

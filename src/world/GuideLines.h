#pragma once
#include <vector>

#include "core/AidWatch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"
#include "platform/vehicle/Vehicle.h"
#include "platform/visual/Visual.h"
#include "world/GuidePath.h"

// Reversing guide lines on the player car: the strip its rear corners will sweep over the
// next metres at the steer it has now, painted on the ground with a bar across at each
// metre; the same strip ahead of the front corners when creeping forward near the bay.
// Shown only while the player's "GuideLines" switch is on.
class GuideLines : public pk::Component {
    PK_COMPONENT(GuideLines)
public:
    static constexpr int kSteps = 12;
    static constexpr float kLineWidth = 0.09f;
    static constexpr float kMarkDepth = 0.12f;
    static constexpr float kLift = 0.03f;  // above the car's ground plane, clear of bay paint
    // High contrast's dark edge round every line and bar, a little under them: the lines'
    // light blue reads at under 2:1 against the lit yellow of the target bay's fill.
    static constexpr float kEdge = 0.045f;
    static constexpr float kEdgeDrop = 0.004f;

    // The body's corners, from the car's model; the axles come from the Vehicle's wheels.
    float halfWidth = 0.9f;
    float frontZ = 2.2f;
    float rearZ = -2.2f;
    float length = 3.0f;       // metres of the rear axle's travel drawn
    float nearBayKmh = 8.0f;   // forwards, slower than this ...
    float nearBayMetres = 12.0f;  // ... and this close to the bay's centre, the lines show ahead
    pk::Material material;
    pk::Material edgeMaterial;  // the edges' look, drawn in high contrast only

    bool enabledBySetting = true;  // the stored switch, as last looked at

    void awake() override;
    void lateUpdate() override;

    bool shown() const { return shown_; }
    bool edged() const { return edges_ && edges_->activeSelf(); }
    bool backwards() const { return backwards_; }
    // The strip as last drawn, in the car's own ground plane.
    const GuidePath::Strip& strip() const { return strip_; }
    // The vehicle's geometry for the leading corners (rear ones when `backwards`).
    GuidePath::Geometry geometry(const pk::Vehicle& vehicle, bool backwards) const;
    // The bicycle curvature of the vehicle's steered wheels as they are turned now.
    static float curvatureNow(const pk::Vehicle& vehicle);

    static void reflect(pk::Reflector<GuideLines>& r);

private:
    AidWatch switch_{PlayerAids::Aid::GuideLines};
    bool wanted(const pk::Vehicle& vehicle, bool& backwards);
    void show(bool on);
    void draw(const pk::Vehicle& vehicle);
    void lay(pk::SceneObject* piece, pk::Vec2 from, pk::Vec2 to, float width, float lift);
    void layBar(pk::SceneObject* bar, pk::Vec2 mid, float heading, pk::Vec3 size, float lift);

    pk::Ref<pk::SceneObject> root_;
    std::vector<pk::Ref<pk::SceneObject>> lines_, marks_;
    pk::Ref<pk::SceneObject> edges_;
    std::vector<pk::Ref<pk::SceneObject>> lineEdges_, markEdges_;
    pk::Ref<pk::SceneObject> bay_;
    GuidePath::Strip strip_;
    bool shown_ = false;
    bool backwards_ = true;
    // As last drawn: the road's height in the car's space, the curvature and the direction.
    float ground_ = 0.0f;
    float curvature_ = 0.0f;
    bool drawnBackwards_ = true;
    bool drawn_ = false;

};

/*
 * Each frame lateUpdate takes the car from the rig, works out a pose for the view wanted and
 * writes it to the camera's transform. The chase pose starts from the rig's own, so the rig must
 * have moved first. High and top hand the points from framed() to one shared ParkingFrame, which
 * is reset when the view changes; chase and high then pass through CameraClearance when there is
 * one. placed_ ties the frames together: while it is set a change of view blends, and once it is
 * cleared the next pose is a cut.
 */
#include "world/CameraView.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/StoredSettings.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Vehicle.h"
#include "platform/visual/Camera.h"
#include "world/CameraAngles.h"
#include "world/CameraClearance.h"
#include "world/VehicleCamera.h"

namespace {
using namespace camera_angles;

// In the order of the View enum: nameOf indexes this with a View and fromName casts the index
// back, so the two must change together.
constexpr const char* kNames[] = {"chase", "high", "top", "bumper"};

// The car's body: the first solid box on it or under it (nothing when it has none).
const pk::BoxCollider* bodyOf(const pk::SceneObject& car) {
    for (const pk::BoxCollider* box : car.getAllInChildren<pk::BoxCollider>(false))
        if (!box->isTrigger) return box;
    return nullptr;
}
}  // namespace

const char* CameraView::nameOf(View view) { return kNames[static_cast<int>(view)]; }

CameraView::View CameraView::fromName(const std::string& text) {
    for (int i = 0; i < kViewCount; ++i)
        if (text == kNames[i]) return static_cast<View>(i);
    return View::Chase;
}

void CameraView::awake() {
    Instance = this;
    // Climbs from the parent upwards and stops at the nearest VehicleCamera.
    for (pk::SceneObject* o = object().parent(); o && !rig; o = o->parent()) rig = o->get<VehicleCamera>();
    clearance = object().get<CameraClearance>();
}

void CameraView::start() {
    const pk::StoredSettings& store = pk::settings();
    if (!store.hasKey(kKey)) return;
    const std::string stored = store.getString(kKey);
    view_ = fromName(stored);
    // An unknown text has become chase, whose name differs from it, so the mismatch is what
    // reveals it. The stored text itself is left as it was.
    if (stored != nameOf(view_)) pk::Log::info("Stored view \"" + stored + "\" is not one of chase, high, top, bumper; showing chase");
}

void CameraView::onEnable() {
    if (!bay_)
        if (pk::SceneObject* bay = pk::findWithTag("Parking")) bay_ = bay;
}

void CameraView::onDestroy() {
    // Another camera may have taken Instance since, and its claim must survive this one's end.
    if (Instance.get() == this) Instance = pk::Ref<CameraView>();
}

// The remainder wraps the last view to the first: bumper is 3, and (3 + 1) % 4 is 0, chase.
void CameraView::NextView() { choose(static_cast<View>((static_cast<int>(view_) + 1) % kViewCount)); }

void CameraView::choose(View view) {
    view_ = view;
    pk::settings().setString(kKey, nameOf(view));
}

float CameraView::speedKmh(const pk::Transform& car) const {
    const pk::RigidBody* body = car.object().get<pk::RigidBody>();
    return body ? glm::length(body->velocity()) * 3.6f : 0.0f;
}

bool CameraView::reversing(const pk::Transform& car) const {
    // With a Vehicle the gear decides, so the view turns round before the car moves. Without one,
    // the velocity is turned into the car's own axes and must run backwards faster than 2 km/h, so
    // a slight roll back does not flip the view.
    if (const pk::Vehicle* vehicle = car.object().get<pk::Vehicle>()) return vehicle->gear() < 0 && !vehicle->neutral;
    const pk::RigidBody* body = car.object().get<pk::RigidBody>();
    return body && (glm::inverse(car.rotation()) * body->velocity()).z * 3.6f < -2.0f;
}

CameraView::Pose CameraView::chase(const pk::Transform& car, float dt) {
    const pk::Transform& r = rig->transform();
    const pk::Vec3 at = clearance ? clearance->clear(rig->aimPoint(), car.drawnPosition(), r.position(), dt) : r.position();
    return {at, r.rotation()};
}

std::vector<pk::Vec3> CameraView::framed(const pk::Transform& car) const {
    std::vector<pk::Vec3> points;
    auto corners = [&](const pk::Transform& t, const pk::Vec3& centre, const pk::Vec3& half, bool drawn) {
        const pk::Vec3 at = drawn ? t.drawnPosition() : t.position();
        const pk::Quat turn = drawn ? t.drawnRotation() : t.rotation();
        // Eight corners of a box; with a half height of zero the lower four would repeat the upper
        // ones, so they are left out and a flat area gives four.
        for (float x : {-1.0f, 1.0f})
            for (float y : {-1.0f, 1.0f})
                for (float z : {-1.0f, 1.0f})
                    if (half.y > 0.0f || y > 0.0f) points.push_back(at + turn * (centre + half * pk::Vec3(x, y, z)));
    };
    if (const pk::BoxCollider* body = bodyOf(car.object()))
        corners(body->object().transform(), body->center, body->size * 0.5f, true);
    else
        points.push_back(car.drawnPosition());
    if (const pk::SceneObject* bay = bay_.get()) {
        // Measured on the ground plan, so a difference in height between car and bay does not
        // count.
        const pk::Vec3 d = bay->transform().position() - car.position();
        const pk::BoxCollider* area = bay->get<pk::BoxCollider>();
        // The painted rectangle is laid at the bottom of the bay's collider, half its height below
        // the bay's origin. Its width and length come from the fields, not from the collider.
        if (area && glm::length(pk::Vec2(d.x, d.z)) <= frameBayWithin)
            corners(bay->transform(), pk::Vec3(0.0f, -area->size.y * 0.5f, 0.0f), pk::Vec3(bayWidth * 0.5f, 0.0f, bayLength * 0.5f), false);
    }
    return points;
}

float CameraView::fieldOfView() const {
    const pk::Camera* lens = object().get<pk::Camera>();
    return lens ? lens->drawnFieldOfView() : 60.0f;
}

CameraView::Pose CameraView::high(const pk::Transform& car, float dt) {
    // Closes a share of the gap each frame: at 3 per second and 0.02 s, 6%. From 350 to 10 degrees
    // the gap is +20, not -340.
    highHeading_ = lerpAngle(highHeading_, headingOf(car.drawnRotation()), highDamping * dt);
    const float rad = glm::radians(highHeading_), down = glm::radians(highPitch);
    const pk::Quat look = lookAlong(pk::Vec3(std::sin(rad) * std::cos(down), -std::sin(down), std::cos(rad) * std::cos(down)));
    const pk::Vec3 from = frame_.place(look, framed(car), fieldOfView(), highDistance, 80.0f, dt);
    const pk::Vec3 carPos = car.drawnPosition();
    const pk::Vec3 aim = carPos + pk::Vec3(0.0f, rig->heightOffset, 0.0f);
    const pk::Vec3 at = clearance ? clearance->clear(aim, carPos, from, dt, false) : from;
    return {at, look};
}

CameraView::Pose CameraView::top(const pk::Transform& car, float dt) {
    // At 50 km/h this is 16 + 0.2 * 50 = 26 m; the cap of 32 m is reached at 80 km/h.
    const float wanted = std::min(topMaxHeight, topHeight + topHeightPerKmh * speedKmh(car));
    topHeight_ = lerp(topHeight_, wanted, topDamping * dt);
    // Looking straight down, the car's heading up the picture.
    const float rad = glm::radians(headingOf(car.drawnRotation()));
    const pk::Vec3 up(std::sin(rad), 0.0f, std::cos(rad)), down(0.0f, -1.0f, 0.0f);
    // The columns are the picture's right, its up and the viewing direction, local z being
    // forward. The order in the cross product matters: with up along +z it gives right along +x,
    // and swapped it would make a mirror image, which no quaternion can hold.
    const glm::mat3 basis(glm::cross(up, down), up, down);
    const pk::Quat look = glm::normalize(glm::quat_cast(basis));
    return {frame_.place(look, framed(car), fieldOfView(), topHeight_, 80.0f, dt), look};
}

CameraView::Pose CameraView::bumper(const pk::Transform& car) const {
    // The driver's eye a little under the roof, a little ahead of the middle; looking back,
    // over the tail, as a driver turned round sees past the car's own body.
    const bool back = reversing(car);
    pk::Vec3 eye(0.0f, 1.1f, back ? -2.0f : 0.3f);
    if (const pk::BoxCollider* body = bodyOf(car.object())) {
        // The body may sit on a child object, so its offset is first brought into the car's own
        // axes; the eye can then be carried by the drawn pose below.
        const pk::Vec3 local = glm::inverse(car.rotation()) * (body->object().transform().position() - car.position());
        const pk::Vec3 half = body->size * 0.5f;
        // For a body 1.4 m high and 4 m long the eye is 0.55 m above its centre and 0.32 m ahead;
        // in reverse, 0.8 m above and 1.8 m behind.
        eye = local + body->center +
              (back ? pk::Vec3(0.0f, half.y + 0.1f, -half.z + 0.2f) : pk::Vec3(0.0f, half.y - 0.15f, body->size.z * 0.08f));
    }
    const pk::Quat carRot = car.drawnRotation();
    const pk::Quat look = carRot * pk::fromEulerDegrees(pk::Vec3(back ? 12.0f : 6.0f, back ? 180.0f : 0.0f, 0.0f));
    return {car.drawnPosition() + carRot * eye, look};
}

void CameraView::lateUpdate() {
    VehicleCamera* follow = rig.get();
    // A rig switched off has handed the camera to someone else (the park replay).
    if (follow && !follow->enabled()) {
        placed_ = false;
        return;
    }
    pk::Transform* car = follow ? follow->playerCar() : nullptr;
    if (!car) {
        placed_ = false;
        // With no car to look at, the camera rests exactly on its parent.
        transform().setLocalPosition(pk::Vec3(0.0f));
        transform().setLocalRotation(pk::identityRotation());
        return;
    }
    const float dt = static_cast<float>(pk::Time::deltaTime());
    const View wanted = car->object().tag == "Player" ? view_ : View::Chase;
    // The followed values start at their goals, so the first picture does not swing or climb into
    // place from an old car's.
    if (!placed_) {
        highHeading_ = headingOf(car->drawnRotation());
        topHeight_ = topHeight;
        frame_.reset();
    }
    Pose target;
    switch (wanted) {
        case View::Chase: target = chase(*car, dt); break;
        case View::High: target = high(*car, dt); break;
        case View::Top: target = top(*car, dt); break;
        case View::Bumper: target = bumper(*car); break;
    }
    if (placed_ && wanted != shown_) {
        // Taken from the transform as it stands, so a change in the middle of a blend carries on
        // from there without a jump.
        blendFrom_ = {transform().position(), transform().rotation()};
        blendTime_ = 0.0f;
        if (wanted == View::High) highHeading_ = headingOf(car->drawnRotation());
        frame_.reset();
    } else if (!placed_) {
        // Counts the blend as finished, since there is no earlier pose worth blending from.
        blendTime_ = blendSeconds;
    }
    shown_ = wanted;
    placed_ = true;
    if (blendTime_ < blendSeconds) {
        blendTime_ += dt;
        const float t = std::clamp(blendTime_ / blendSeconds, 0.0f, 1.0f);
        // Eases in and out: a quarter of the way through the time, s is 0.0625 * 2.5, about 0.16.
        // The target is worked out anew each frame, so the blend ends on the moving car. A
        // blendSeconds of zero never gets here, which also keeps the division above sound.
        const float s = t * t * (3.0f - 2.0f * t);
        target.position = glm::mix(blendFrom_.position, target.position, s);
        target.rotation = glm::slerp(blendFrom_.rotation, target.rotation, s);
    }
    transform().setPosition(target.position);
    transform().setRotation(target.rotation);
}

void CameraView::reflect(pk::Reflector<CameraView>& r) {
    r.field("blendSeconds", &CameraView::blendSeconds)
        .field("highDistance", &CameraView::highDistance)
        .field("highPitch", &CameraView::highPitch)
        .field("highDamping", &CameraView::highDamping)
        .field("topHeight", &CameraView::topHeight)
        .field("topHeightPerKmh", &CameraView::topHeightPerKmh)
        .field("topMaxHeight", &CameraView::topMaxHeight)
        .field("topDamping", &CameraView::topDamping)
        .field("frameBayWithin", &CameraView::frameBayWithin)
        .field("bayWidth", &CameraView::bayWidth)
        .field("bayLength", &CameraView::bayLength)
        .method("NextView", &CameraView::NextView);
}

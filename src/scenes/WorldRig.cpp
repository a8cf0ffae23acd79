#include "scenes/WorldRig.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorControllerBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ScreenBuilder.h"
#include "platform/localization/LocalizedText.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/traffic/TrafficController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scenes/CarLooks.h"
#include "scenes/Looks.h"
#include "scenes/ScreenFiles.h"
#include "world/Barrior.h"
#include "world/BoomArm.h"
#include "world/Df.h"
#include "world/DensityController.h"
#include "world/Example.h"
#include "frontend/GuidePointer.h"
#include "world/FirstLevelDemo.h"
#include "world/SignBoards.h"
#include "world/SpawnCars.h"
#include "world/WaypointPath.h"

namespace scenes {

namespace {
// Sets the world pose, not the local one, so a prop stands where the level says even under a
// parent that is itself moved or turned. Angles are in degrees.
void place(pk::SceneObject& o, const pk::Vec3& position, const pk::Vec3& rotationDegrees) {
    o.transform().setPosition(position);
    o.transform().setRotation(pk::fromEulerDegrees(rotationDegrees));
}

// The size is the full extent and the centre is an offset from the object's origin. A height of
// 1.2 with a centre at y 0.6 therefore spans 0 to 1.2, which stands the box on the ground.
pk::BoxCollider& box(pk::SceneObject& o, const pk::Vec3& size, const pk::Vec3& center = pk::Vec3(0.0f)) {
    auto& c = o.add<pk::BoxCollider>();
    c.size = size;
    c.center = center;
    return c;
}

std::shared_ptr<const pk::AnimatorController> barrierController() { return animatorGraph("Barrior"); }

// Its pause time comes from the level file, so this one graph is made here.
std::shared_ptr<const pk::AnimatorController> signCameraController(float pauseAfter) {
    // The state lasts at least one second and never ends before its event. A pause of 2.5 gives a
    // state of 2.5 seconds with the event at 2.5; a pause of 0.4 gives one second with the event
    // at 0.4; a pause of -1 gives one second and no event.
    pk::AnimatorControllerBuilder b("SignCamera");
    b.state("Show", std::max(1.0, static_cast<double>(pauseAfter)));
    // The event finds its receiver by this text, so it must match the name SignPauseCue registers
    // in reflect.
    if (pauseAfter >= 0.0f) b.event(pauseAfter, "pauseScene");
    return b.build();
}

std::shared_ptr<const pk::AnimatorController> tutorialController() { return animatorGraph("FirstLevelDemo"); }

void bindClick(pk::SceneObject* buttonObject, FirstLevelDemo& tutorial, const char* method) {
    if (!buttonObject) return;
    pk::Button* button = buttonObject->get<pk::Button>();
    if (!button) button = &buttonObject->add<pk::Button>();
    tutorial.listenTo(*button, method);
}
}  // namespace

// Relays the sign camera's animation event to its board: animation events reach only the
// animator's own object, and the board sits on the parent.
SignPauseCue::SignPauseCue() = default;
// The board is tested because the cue can exist without one: the reference is empty until a
// builder fills it.
void SignPauseCue::pauseScene() {
    if (board) board->pauseScene();
}
// Without this entry the animation event would have no method of that name to call.
void SignPauseCue::reflect(pk::Reflector<SignPauseCue>& r) { r.method("pauseScene", &SignPauseCue::pauseScene); }

pk::SceneObject& buildBoomBarrier(pk::Vec3 position, float delay, pk::Vec3 rotationDegrees, pk::SceneObject* parent) {
    pk::BuildScope scope;
    auto& root = pk::create("BoomBarrier", parent);
    place(root, position, rotationDegrees);
    root.add<pk::Animator>().setController(barrierController());
    root.add<Barrior>().Delay = delay;

    auto& post = pk::create("Post", &root);
    // The tag goes on the children because they carry the colliders; the root has none, so a hit
    // is reported on the post or the boom.
    post.tag = kObstacleTag;
    post.isStatic = true;
    box(post, pk::Vec3(0.3f, 1.2f, 0.3f), pk::Vec3(0.0f, 0.6f, 0.0f));
    addVisual(post, pk::MeshKind::Cylinder, pk::Vec3(0.3f, 1.2f, 0.3f), "pole", pk::Vec3(0.0f, 0.6f, 0.0f));

    // Unlike the post, the arm is not marked static, since BoomArm turns it. Its origin is the
    // hinge, one metre up the post, and the box is centred 2 m along x, so the 4 m arm spans 0 to
    // 4 and swings about its end rather than its middle.
    auto& boom = pk::create("Boom", &root);
    boom.tag = kObstacleTag;
    boom.transform().setLocalPosition(pk::Vec3(0.0f, 1.0f, 0.0f));
    box(boom, pk::Vec3(4.0f, 0.12f, 0.12f), pk::Vec3(2.0f, 0.0f, 0.0f));
    addVisual(boom, pk::MeshKind::Box, pk::Vec3(4.0f, 0.12f, 0.12f), "boom", pk::Vec3(2.0f, 0.0f, 0.0f));
    // Starts raised, in step with the controller's default "Up" state.
    boom.transform().setLocalRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, 0.0f, BoomArm::kRaisedDegrees)));
    root.add<BoomArm>().arm = boom;
    return root;
}

pk::SceneObject& buildSignBoard(const Pose& pose, float rayDistance, const std::string& text, float pauseAfter,
                                pk::SceneObject* parent) {
    pk::BuildScope scope;
    auto& root = pk::create("SignBoard", parent);
    place(root, pose.position, pose.rotation);
    auto& trigger = box(root, pk::Vec3(4.0f, 3.0f, 1.0f), pk::Vec3(0.0f, 1.5f, 0.0f));
    trigger.isTrigger = true;
    auto& board = root.add<SignBoards>();
    board.rayDistance = rayDistance;

    // Ahead along the board's forward, within the ray's reach, wide enough for a car that
    // is not heading quite straight.
    auto& target = pk::create("SignTarget", &root);
    target.layer = SignBoards::kTargetLayer;
    target.isStatic = true;
    target.transform().setLocalPosition(pk::Vec3(0.0f, 0.0f, std::max(rayDistance, 0.0f) * 0.5f));
    // A trigger: the ray finds it, while a car on the road drives through it.
    box(target, pk::Vec3(6.0f, 4.0f, 0.2f)).isTrigger = true;

    auto& camera = pk::create("SignCamera", &root);
    camera.transform().setLocalPosition(pk::Vec3(0.0f, 2.0f, -3.0f));
    camera.add<pk::Animator>().setController(signCameraController(pauseAfter));
    camera.add<SignPauseCue>().board = &board;
    // What the waiting game says: the board's message and how to go on, over the sign.
    board.text = text;
    if (pk::SceneObject* message = pk::ScreenBuilder::build(screenPath("SignBoard"), &camera).top("SignMessage")) {
        pk::SceneObject* line = message->find("Board/Message");
        auto* localized = line ? line->get<pk::loc::LocalizedText>() : nullptr;
        if (localized)
            localized->setKey(text);
        else
            pk::Log::error("Sign board: the message screen has no Board/Message text to show \"" + text + "\"");
    }
    camera.setActive(false);
    board.camera = camera;

    // What the driver sees of it: a board on a post at the side of the trigger.
    auto& face = pk::create("Board", &root);
    face.isStatic = true;
    addVisual(face, pk::MeshKind::Box, pk::Vec3(2.4f, 1.4f, 0.1f), "signBoard", pk::Vec3(0.0f, 2.3f, 0.0f));
    auto& pole = pk::create("Pole", &face);
    addVisual(pole, pk::MeshKind::Cylinder, pk::Vec3(0.12f, 1.6f, 0.12f), "pole", pk::Vec3(0.0f, 0.8f, 0.0f));
    return root;
}

pk::SceneObject& buildBrakeLights(pk::SceneObject& car) {
    pk::BuildScope scope;
    // Df sits on this holder and not on the lights it switches, so the holder stays active while
    // "Lights" is off. On the same object, Df would be turned off together with the lamps.
    auto& holder = pk::create("BrakeLights", &car);
    auto& lights = pk::create("Lights", &holder);
    // Negative z is the rear, as the car's forward is +z.
    lights.transform().setLocalPosition(pk::Vec3(0.0f, 0.6f, -2.1f));
    addVisual(lights, pk::MeshKind::Box, pk::Vec3(1.4f, 0.12f, 0.05f), "brakeLight");
    lights.setActive(false);
    holder.add<Df>().breaklights = lights;
    return holder;
}

pk::SceneObject& buildTutorial(pk::SceneObject& canvas, pk::SceneObject* forwardButton, pk::SceneObject* brakeButton) {
    pk::BuildScope scope;
    auto& hint = pk::create("TutorialHint", &canvas);
    hint.add<pk::Animator>().setController(tutorialController());
    auto& tutorial = hint.add<FirstLevelDemo>();

    // The hand the hint's states point with: at the gas pedal, then at the brake.
    auto& hand = pk::create(kTutorialHandName, &hint);
    auto& place = hand.add<pk::RectTransform>();
    place.sizeDelta = pk::Vec2(80.0f, 80.0f);
    place.onTop = true;
    auto& picture = hand.add<pk::Image>();
    picture.setColor(pk::Color{0.0f, 0.0f, 0.0f, 0.55f});
    picture.raycastTarget = false;  // a touch on the hand is a touch on the pedal under it
    picture.setIcons({{"hand", "point_down"}});
    picture.setSprite("hand");
    hand.setActive(false);
    auto& pointer = hint.add<GuidePointer>();
    pointer.hand = hand;
    pointer.inside = true;  // above the brake is the handbrake
    pointer.belongsTo(tutorial);

    bindTutorialButtons(tutorial, forwardButton, brakeButton);
    return hint;
}

void bindTutorialButtons(FirstLevelDemo& tutorial, pk::SceneObject* forwardButton, pk::SceneObject* brakeButton) {
    bindClick(forwardButton, tutorial, "FwdBtn");
    bindClick(brakeButton, tutorial, "BreakBtn");
    // Each control side's pedals; the hand goes to the side on show.
    if (auto* pointer = tutorial.object().get<GuidePointer>()) {
        if (forwardButton) pointer->addTarget("ShowForward", forwardButton->path());
        if (brakeButton) pointer->addTarget("ShowBrake", brakeButton->path());
    }
}

pk::SceneObject& buildExample(pk::Vec3 contactPoint, pk::SceneObject* target, float speed, pk::SceneObject* parent) {
    pk::BuildScope scope;
    auto& root = pk::create("Example", parent);
    auto& mover = root.add<Example>();
    mover.contactPoint = contactPoint;
    mover.target = target;
    mover.speed = speed;
    return root;
}

pk::SceneObject& buildSpawner(const Pose& pose, std::vector<pk::Template> cars, pk::SceneObject* parent) {
    pk::BuildScope scope;
    auto& root = pk::create("CarSpawner", parent);
    place(root, pose.position, pose.rotation);
    // The creation step picks a car out of this list by number, so the list must be filled before
    // the scope closes and its order must not change.
    root.add<SpawnCars>().cars = std::move(cars);
    return root;
}

pk::SceneObject& buildTraffic(const pk::Template& car, int poolSize, int targetCars,
                              std::vector<std::vector<pk::Vec3>> loops, pk::SceneObject* parent) {
    pk::BuildScope scope;
    auto& root = pk::create("Traffic", parent);
    auto& traffic = root.add<pk::TrafficController>();
    // Corrected before the share below is worked out, since std::clamp needs an upper bound that
    // is not under its lower one. With a pool of 20, a target of 5 gives 0.25 and a target of 30
    // is cut to 20 and gives 1.0. A pool of 0 gives 0 without dividing.
    if (poolSize < 0) {
        pk::Log::error("Traffic: a pool of " + std::to_string(poolSize) + " cars makes no sense; using none");
        poolSize = 0;
    }
    traffic.carTemplate = car;
    traffic.poolSize = poolSize;
    traffic.loops = std::move(loops);
    // The package keeps its target as a share of the pool.
    traffic.targetDensity =
        poolSize == 0 ? 0.0f : static_cast<float>(std::clamp(targetCars, 0, poolSize)) / static_cast<float>(poolSize);
    return root;
}

pk::Template trafficCarTemplate() {
    // The function runs once for each car made from the template, so what it does applies per car,
    // while its statics are shared by all of them.
    return pk::Template{"TrafficCar", [](pk::SceneObject& root) {
                            root.tag = "Traffic";
                            auto& body = root.add<pk::RigidBody>();
                            body.setKinematic(true);
                            box(root, pk::Vec3(1.8f, 1.4f, 4.2f), pk::Vec3(0.0f, 0.7f, 0.0f));
                            // Kinematic, so its wheels never turn; the body is what shows. Each
                            // car of the pool takes the next paint, so the traffic is not a
                            // column of one colour.
                            static const char* const paints[] = {"trafficPaint", "parkedCar2", "parkedCar3", "parkedCar4",
                                                                 "parkedCar1"};
                            // Counts across every pool and template for as long as the program
                            // runs, so a second pool carries on where the first stopped. The sixth
                            // car has made at 5, and 5 % 5 is 0, which brings back the first
                            // paint.
                            static unsigned made = 0;
                            CarModel plain;
                            // The divisor must equal the number of entries in paints; a larger one
                            // would read past the end.
                            plain.paint = look(paints[made++ % 5]).color;
                            dressCar(root, plain);
                        }};
}

pk::SceneObject& buildTrafficPanel(pk::SceneObject& canvas) {
    pk::BuildScope scope;
    if (pk::SceneObject* panel = pk::ScreenBuilder::build(screenPath("TrafficPanel"), &canvas).top("TrafficPanel")) return *panel;
    // A damaged file: the panel still keeps the traffic's density, with nothing to show it.
    auto& panel = pk::create("TrafficPanel", &canvas);
    panel.add<DensityController>();
    return panel;
}

pk::SceneObject& buildWaypointPath(const std::vector<pk::Vec3>& markers, std::vector<pk::PathWaypoint> authored,
                                   pk::SceneObject* follower, pk::SceneObject* parent) {
    pk::BuildScope scope;
    auto& root = pk::create("WaypointPath", parent);
    auto& path = root.add<pk::CameraPath>();
    // Only ever grows the list, filling up with default waypoints. Two authored points and five
    // markers give five entries, while six authored points and five markers stay six. It must come
    // before the move on the next line, which empties authored.
    if (authored.size() < markers.size()) authored.resize(markers.size());
    path.waypoints = std::move(authored);
    auto& laying = root.add<WaypointPath>();
    laying.path = path;
    // Markers are added in index order, so entry i of tWaypoints is marker i and pairs with
    // waypoint i of the path.
    for (std::size_t i = 0; i < markers.size(); ++i) {
        auto& marker = pk::create("Waypoint" + std::to_string(i), &root);
        // Set after the marker has its parent and in world space, so the given points are not
        // shifted by the parent's pose.
        marker.transform().setPosition(markers[i]);
        laying.tWaypoints.emplace_back(&marker);
    }
    if (follower) follower->add<pk::PathFollower>().path = path;
    return root;
}

}  // namespace scenes

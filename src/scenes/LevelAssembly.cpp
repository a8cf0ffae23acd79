#include "scenes/LevelAssembly.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/BackKey.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/RenderQuality.h"
#include "platform/camerapath/CameraPath.h"
#include "level/CarController.h"
#include "level/LevelCover.h"
#include "level/ParkScore.h"
#include "level/StarRuleBook.h"
#include "scenes/BayNumber.h"
#include "scenes/BayRows.h"
#include "scenes/BuildList.h"
#include "scenes/CarLooks.h"
#include "scenes/CarRig.h"
#include "scenes/ControlsRig.h"
#include "scenes/Looks.h"
#include "scenes/ReplayRig.h"
#include "scenes/RouteArrows.h"
#include "scenes/StopLines.h"
#include "scenes/ResultScreensRig.h"
#include "scenes/Scenery.h"
#include "scenes/WorldRig.h"
#include "controls/DrivingFeel.h"
#include "world/CameraClearance.h"
#include "world/FirstLevelDemo.h"

namespace scenes {

namespace {

void place(pk::SceneObject& o, const Pose& pose) {
    o.transform().setLocalPosition(pose.position);
    o.transform().setLocalRotation(pk::fromEulerDegrees(pose.rotation));
}

// What the camera must not stand behind: the solid pieces a car cannot see through. Bollards
// are posts too thin to hide a car; floors, ramps and paint are under it.
bool blocksView(Piece::Kind kind) {
    return kind == Piece::Kind::Wall || kind == Piece::Kind::Container || kind == Piece::Kind::ParkedCar ||
           kind == Piece::Kind::Pillar;
}

const char* pieceLook(Piece::Kind kind) {
    switch (kind) {
        case Piece::Kind::Ground: return "asphalt";
        case Piece::Kind::Road: return "road";
        case Piece::Kind::Ramp: return "concrete";
        case Piece::Kind::Wall: return "wall";
        case Piece::Kind::Container: return "container";
        case Piece::Kind::DeathFloor: return "hazard";
        case Piece::Kind::Wedge: return "concrete";
        case Piece::Kind::Kerb: return "kerb";
        case Piece::Kind::Marking: return "bayLines";
        case Piece::Kind::Hump: return "hazard";
        case Piece::Kind::ParkedCar: return "trafficPaint";
        case Piece::Kind::Pillar: return "concrete";
        case Piece::Kind::Bollard: return "pole";
        case Piece::Kind::Water: return "water";
        case Piece::Kind::Pit: return "hazard";
        case Piece::Kind::Curve: return "road";
    }
    return "concrete";
}

// Paint sits this far above the floor it marks, so the two never fight for the same pixels:
// clear of a road deck (0.01 thick) and the bay markings (0.012) laid on the ground.
constexpr float kPaintLift = 0.025f;
constexpr float kPaintThickness = 0.02f;

// The number the player knows the level by; none for the city, whose bay is only a place to
// stop.
std::optional<int> levelNumber() {
    const int index = pk::Engine::current().activeSceneIndex();
    if (index < 1 || index > kMainLevels + 1 + kPracticeLevels) return std::nullopt;
    return index <= kMainLevels + 1 ? index : index - kMainLevels - 1;
}

// The target bay's yellow outline: a car's size, whatever the length of the bay's lines.
const pk::Vec3 kTargetOutline(2.8f, kPaintThickness, 5.8f);
// The heading arrow painted along the middle of a bay whose rule tests the heading.
const pk::Vec3 kHeadingArrow(1.5f, kPaintThickness, 3.4f);

// The bay carries the level's number, painted across the end a driver comes in from so that
// it reads upright on the way in: inside the yellow outline (a kerbside bay's lines run
// further), and short of the heading arrow where there is one.
void numberBay(pk::SceneObject& parking, const LevelDescription& level, float floor, bool arrow) {
    const std::optional<int> number = levelNumber();
    if (!number) return;
    const float end = std::min(level.parking.bay.length, kTargetOutline.z) * 0.5f;
    const bool inFromBack = std::abs(std::remainder(entryHeading(level) - level.parking.pose.rotation.y, 360.0f)) < 90.0f;
    const float in = inFromBack ? -1.0f : 1.0f;
    const float margin = arrow ? 0.15f : 0.25f;
    const float height = arrow ? std::min(1.1f, end - kHeadingArrow.z * 0.5f - 2.0f * margin) : 1.1f;
    pk::SceneObject& n =
        paintNumber(parking, *number, pk::Vec3(0.0f, floor, in * (end - margin - height * 0.5f)), height, "bayNumber");
    // Turned with the way in, so its top is the end away from the driver coming in.
    if (!inFromBack) n.transform().setLocalRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, 180.0f, 0.0f)));
}

// The target bay painted on the floor under the parking volume: an outline a car's size
// round it, filled with a see-through wash, and, where the scene's rule tests the heading,
// an arrow along the heading asked for. The volume itself is only where the car's middle
// must be; the paint shows the player where the whole car goes.
void paintBay(pk::SceneObject& parking, const LevelDescription& level) {
    const ParkingArea& area = level.parking;
    const pk::Vec3 bay = kTargetOutline;
    const float floor = -area.size.y * 0.5f + kPaintLift;
    addVisual(parking, pk::MeshKind::BayLines, bay, "targetBay", pk::Vec3(0.0f, floor, 0.0f)).setCastsShadow(false);
    // Filled as well as outlined: told from the plain bays' bare outlines by its shape, not
    // only by its colour.
    auto& fill = pk::create("BayFill", &parking);
    fill.isStatic = true;
    fill.transform().setLocalPosition(pk::Vec3(0.0f, floor, 0.0f));
    addVisual(fill, pk::MeshKind::Box, bay * pk::Vec3(0.94f, 0.5f, 0.96f), "targetBayFill").setCastsShadow(false);
    const std::optional<float> heading =
        CarController::parkingHeading(pk::Engine::current().activeSceneIndex());
    numberBay(parking, level, floor + kPaintThickness, heading.has_value());
    if (!heading) return;
    auto& arrow = pk::create("HeadingArrow", &parking);
    arrow.isStatic = true;
    arrow.transform().setLocalPosition(pk::Vec3(0.0f, floor + kPaintThickness, 0.0f));
    arrow.transform().setRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, *heading, 0.0f)));
    addVisual(arrow, pk::MeshKind::Arrow, kHeadingArrow, "arrow").setCastsShadow(false);
}

// The park is measured against the painted bay, not the small pad the win rule tests.
void scoreParks(pk::SceneObject& parking, const LevelDescription& level) {
    auto& score = parking.add<ParkScore>();
    score.bayLength = level.parking.bay.length;
    score.bayWidth = level.parking.bay.width;
    score.openAtBack = level.parking.bay.openAtBack;
    score.requiredHeading = CarController::parkingHeading(pk::Engine::current().activeSceneIndex());
    score.starRules = level.parking.stars.empty() ? StarRuleBook::defaults() : level.parking.stars;
    score.levelSeconds = level.time;
}

// A wedge stands on its pose with its foot at local z = -length/2 and its top edge, `size.y`
// high, at +length/2: the car drives up it along its forward.
void addWedge(pk::SceneObject& o, const pk::Vec3& size) {
    auto& mesh = o.add<pk::MeshCollider>();
    mesh.convex = true;
    const float w = size.x * 0.5f, h = size.y, l = size.z * 0.5f;
    mesh.vertices = {{-w, 0, -l}, {w, 0, -l}, {-w, 0, l}, {w, 0, l}, {-w, h, l}, {w, h, l}};
}

// A curve's slabs: each a straight piece of deck along its chord, a little longer so that
// neighbours overlap and the wheels meet no seam. Children of the curve's object, which
// stands at the curve's centre.
void addCurve(pk::SceneObject& o, const Piece& piece) {
    const float turn = piece.toDegrees - piece.fromDegrees;
    const int slabs = std::max(1, static_cast<int>(std::ceil(std::abs(turn) / Piece::stepDegrees)));
    const float step = turn / static_cast<float>(slabs);
    const float chord = 2.0f * piece.radius * std::sin(glm::radians(std::abs(step)) * 0.5f);
    const pk::Vec3 size(piece.size.x, piece.size.y, chord + piece.size.x * std::sin(glm::radians(std::abs(step))) + 0.2f);
    for (int i = 0; i < slabs; ++i) {
        const float middle = piece.fromDegrees + step * (static_cast<float>(i) + 0.5f);
        const float r = glm::radians(middle);
        auto& slab = pk::create(pieceObjectName(Piece::Kind::Road), &o);
        slab.tag = pieceTag(Piece::Kind::Curve);
        slab.isStatic = true;
        // Along the curve's direction of travel, square to the radius.
        const float along = middle + (step >= 0.0f ? 90.0f : -90.0f);
        slab.transform().setLocalPosition(pk::Vec3(std::sin(r) * piece.radius * std::cos(glm::radians(step * 0.5f)),
                                                   -piece.size.y * 0.5f,
                                                   std::cos(r) * piece.radius * std::cos(glm::radians(step * 0.5f))));
        slab.transform().setLocalRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, along, 0.0f)));
        slab.add<pk::BoxCollider>().size = size;
        addVisual(slab, pk::MeshKind::Box, size, piece.look.empty() ? pieceLook(Piece::Kind::Curve) : piece.look);
    }
}

// A parked car is a car model filling its block (which stands centred on its pose), in one
// of a few body kinds and paints taken in turn, so a row of them reads as a car park.
void dressParkedCar(pk::SceneObject& o, const pk::Vec3& size, int count) {
    static const char* const kinds[] = {"sedan", "coupe", "sedan", "pickup", "limousine"};
    CarModel model;
    model.body = kinds[count % 5];
    model.paint = look("parkedCar" + std::to_string(count % 4 + 1)).color;
    model.length = size.z;
    model.width = size.x;
    model.height = size.y;
    model.wheelbase = size.z * 0.61f;
    model.track = size.x * 0.86f;
    model.wheelRadius = std::clamp(size.y * 0.23f, 0.25f, 0.4f);
    auto& car = pk::create("Model", &o);
    car.isStatic = true;
    car.transform().setLocalPosition(pk::Vec3(0.0f, -size.y * 0.5f, 0.0f));
    dressCar(car, model);
}

// A piece's material: its own when the level names one; containers take turns at a few paints
// so a stack reads as a yard, not one block.
std::string lookOf(const Piece& piece, int& containers) {
    if (!piece.look.empty()) return piece.look;
    if (piece.kind != Piece::Kind::Container) return pieceLook(piece.kind);
    static const char* const paints[] = {"container", "container2", "container3", "container4", "container5"};
    return paints[static_cast<std::size_t>(containers++) % 5];
}

void buildCourse(const LevelDescription& level) {
    auto& course = pk::create("Course");
    int parkedCars = 0, containers = 0;
    course.isStatic = true;
    for (const Piece& piece : level.pieces) {
        auto& o = pk::create(piece.name, &course);
        o.tag = pieceTag(piece.kind);
        o.isStatic = true;
        if (blocksView(piece.kind)) o.layer = CameraClearance::kBlocksViewLayer;
        place(o, piece.pose);
        // A wedge draws as the ramp it is, a bollard as a post; the rest as their boxes.
        if (piece.kind == Piece::Kind::Curve) {
            o.transform().setLocalRotation(pk::identityRotation());
            addCurve(o, piece);
        } else if (piece.kind == Piece::Kind::Wedge) {
            addWedge(o, piece.size);
            addVisual(o, pk::MeshKind::Ramp, piece.size, lookOf(piece, containers), pk::Vec3(0.0f, piece.size.y * 0.5f, 0.0f));
        } else if (piece.kind == Piece::Kind::ParkedCar) {
            o.add<pk::BoxCollider>().size = piece.size;
            dressParkedCar(o, piece.size, ++parkedCars);
        } else {
            o.add<pk::BoxCollider>().size = piece.size;
            const bool round = piece.kind == Piece::Kind::Bollard;
            addVisual(o, round ? pk::MeshKind::Cylinder : pk::MeshKind::Box, piece.size, lookOf(piece, containers));
        }
    }

    int coneCount = 0, barrierCount = 0;
    for (const Obstacle& ob : level.obstacles) {
        const bool cone = ob.kind == Obstacle::Kind::Cone;
        auto& o = pk::create(cone ? "Cone" + std::to_string(++coneCount) : "Barrier" + std::to_string(++barrierCount));
        o.tag = "Obstacle";
        place(o, ob.pose);
        // A movable obstacle's first child is its hit marker, shown when the car knocks it.
        auto& marker = pk::create("HitMarker", &o);
        marker.transform().setLocalPosition(pk::Vec3(0.0f, 1.0f, 0.0f));
        addVisual(marker, pk::MeshKind::Cone, pk::Vec3(0.3f, 0.3f, 0.3f), "hitMarker").setCastsShadow(false);
        marker.setActive(false);
        auto& box = o.add<pk::BoxCollider>();
        box.size = cone ? pk::Vec3(0.4f, 0.7f, 0.4f) : pk::Vec3(2.0f, 1.0f, 0.3f);
        addVisual(o, cone ? pk::MeshKind::Cone : pk::MeshKind::Box, box.size, cone ? "cone" : "barrier");
        if (ob.movable) {
            auto& body = o.add<pk::RigidBody>();
            body.setMass(cone ? 3.0f : 25.0f);
        } else {
            o.isStatic = true;
        }
    }

    for (std::size_t i = 0; i < level.checkpoints.size(); ++i) {
        auto& o = pk::create("CheckPoint" + std::to_string(i + 1));
        o.tag = "CheckPoint";
        place(o, level.checkpoints[i].pose);
        auto& box = o.add<pk::BoxCollider>();
        box.size = level.checkpoints[i].size;
        box.isTrigger = true;
        addVisual(o, pk::MeshKind::Box, box.size, "checkpoint");
        // A gate: a post either side of the see-through curtain.
        for (float side : {-1.0f, 1.0f}) {
            auto& post = pk::create(side < 0.0f ? "PostL" : "PostR", &o);
            post.transform().setLocalPosition(pk::Vec3(side * (box.size.x * 0.5f + 0.12f), 0.25f, 0.0f));
            addVisual(post, pk::MeshKind::Cylinder, pk::Vec3(0.22f, box.size.y + 0.5f, 0.22f), "gatePost");
        }
    }

    auto& parking = pk::create("ParkingArea");
    parking.tag = "Parking";
    place(parking, level.parking.pose);
    auto& area = parking.add<pk::BoxCollider>();
    area.size = level.parking.size;
    area.isTrigger = true;
    paintBay(parking, level);
    scoreParks(parking, level);

    // The other bays of the car park, numbered round the target's.
    paintRowBays(rowBays(level, levelNumber()));
    paintStopLines(stopLines(level));
    if (level.arrows) paintRouteArrows(routeArrows(level));
}

}  // namespace

void buildLevel(const LevelDescription& level) {
    pk::BuildScope scope;
    buildCourse(level);
    // Fewer trees and lamps where the player asked for a lighter frame.
    buildScenery(level, true, pk::RenderQuality::sceneryDensity(pk::RenderQuality::current().preset));

    auto& canvas = pk::create("Canvas");
    canvas.tag = "Canvas";
    ControlsRig controls = buildControls(canvas);
    // The timer and the traffic card go under the win and lose screens.
    buildTimer(canvas, level.time);
    const bool traffic = level.traffic && level.traffic->poolSize > 0;
    if (traffic) buildTrafficPanel(canvas);
    ResultScreensInfo info;
    info.steering = controls.right.steering;
    info.turnButtons = controls.right.turnButtons;
    const ResultScreens screens = buildResultScreens(canvas, info);
    buildCameraRig(pk::Engine::current().activeScene());
    buildSpawner(level.start, carTemplates());
    pk::create("DrivingFeel").add<DrivingFeel>();
    buildReplayRig({level.time, controls.header.get(), screens.loseScreen.get(), screens.winScreen.get()});
    // The back key of a level: an advert's close while one covers it; the level flow's own
    // rule (held: to the main menu) otherwise.
    pk::create("BackKey").add<BackKey>();
    pk::create("LevelCover").add<LevelCover>();

    for (const Prop& prop : level.props) {
        switch (prop.kind) {
            case Prop::Kind::Barrier: buildBoomBarrier(prop.pose.position, prop.delay, prop.pose.rotation); break;
            case Prop::Kind::SignBoard: buildSignBoard(prop.pose, prop.rayDistance, prop.text); break;
            case Prop::Kind::Tutorial: {
                pk::SceneObject* forward = controls.right.accelerator.get();
                pk::SceneObject* brake = controls.right.brake.get();
                auto& hint = buildTutorial(canvas, forward, brake);
                if (auto* demo = hint.get<FirstLevelDemo>())
                    bindTutorialButtons(*demo, controls.left.accelerator.get(), controls.left.brake.get());
                break;
            }
            case Prop::Kind::BrakeLights: buildBrakeLights(pk::create("CarProps")); break;
        }
    }
    if (traffic) buildTraffic(trafficCarTemplate(), level.traffic->poolSize, level.traffic->density, level.traffic->loops);
    if (level.path) {
        std::vector<pk::PathWaypoint> authored(static_cast<std::size_t>(level.path->waypoints));
        buildWaypointPath(level.path->markers, authored);
    }
}

std::function<void(pk::Scene&)> levelScene(const std::string& fileName) {
    return [fileName](pk::Scene&) {
        LevelParse parsed = loadLevelFile(fileName);
        if (!parsed.level) {
            pk::Log::error("Level file " + parsed.error + "; returning to the main menu");
            pk::Engine::current().loadScene("MainMenu");
            return;
        }
        buildLevel(*parsed.level);
    };
}

}  // namespace scenes

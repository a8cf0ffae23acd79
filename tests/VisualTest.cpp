// What the renderer will read: every visible thing carries a Visual, and what changes is marked.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "garage/Turntable.h"
#include "platform/vehicle/Vehicle.h"
#include "platform/vehicle/VehicleLook.h"
#include "platform/physics/Collider.h"
#include "platform/render/RenderQuality.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/visual/Visual.h"
#include "scenes/Looks.h"
#include "world/BodyMesh.h"
#include "world/SignBoards.h"
#include "world/TyreMarks.h"

namespace {

// Parents are visited before their children, down the whole subtree below `o`.
void walk(const pk::SceneObject& o, const std::function<void(const pk::SceneObject&)>& visit) {
    visit(o);
    for (auto& c : o.children()) walk(*c, visit);
}

bool hasVisualBelow(const pk::SceneObject& o) { return !o.getAllInChildren<pk::Visual>(true).empty(); }

// What a player sees: anything solid, and the gates and bays the level marks out. Triggers the
// car carries and the sign boards' ray targets are there for the rules only.
bool visible(const pk::SceneObject& o) {
    // The tag is tested first, so a gate or bay counts as visible even when all its colliders are
    // triggers.
    if (o.tag == "CheckPoint" || o.tag == "Parking") return true;
    // This has to come before the collider loop: a ray target with a solid collider would
    // otherwise count as something the player sees.
    if (o.layer == SignBoards::kTargetLayer) return false;
    // One solid collider is enough. An object with no collider, or with triggers only, falls
    // through to false.
    for (auto* c : o.getAll<pk::Collider>())
        if (!c->isTrigger) return true;
    return false;
}

class SceneVisualsTest : public GameFixture {
protected:
    // Every object of the scene that should be seen but has no Visual on it or below it.
    std::vector<std::string> unseen() {
        // Paths are collected instead of a count, so a failing comparison prints which objects
        // lack a Visual.
        std::vector<std::string> missing;
        for (auto& root : engine->activeScene().roots())
            walk(*root, [&](const pk::SceneObject& o) {
                // `visible` looks at colliders on the object itself, while the Visual may sit
                // further down. A solid parent whose looks are all in its children therefore
                // passes.
                if (visible(o) && !hasVisualBelow(o)) missing.push_back(o.path());
            });
        return missing;
    }
    int visualCount() {
        int n = 0;
        for (auto& root : engine->activeScene().roots()) n += static_cast<int>(root->getAllInChildren<pk::Visual>(true).size());
        return n;
    }
};

TEST_F(SceneVisualsTest, EveryVisibleObjectOfEveryLevelFileAndTheMenuHasAVisual) {
    // One scene per level file (1, 2, 3, 17, the first practice level, a flat stand-in) and the menu.
    for (int index : {1, 2, 3, 17, 32, 4, kMainMenu}) {
        SCOPED_TRACE("build index " + std::to_string(index));
        launch(index);
        frames(3);
        // Stop here if another scene is up, since the checks below would then pass or fail for the
        // wrong level.
        ASSERT_EQ(engine->activeSceneIndex(), index);
        // Comparing with an empty list, not asking `empty()`, makes the failure message show the
        // missing paths.
        EXPECT_EQ(unseen(), std::vector<std::string>{});
        // `unseen()` is also empty for a scene with nothing in it; a minimum number of Visuals
        // rules that out.
        EXPECT_GT(visualCount(), 3);
        // The product of the three sides is zero as soon as one side is, so a Visual flattened
        // along any axis is reported.
        for (auto& root : engine->activeScene().roots())
            for (auto* v : root->getAllInChildren<pk::Visual>(true))
                EXPECT_GT(v->size().x * v->size().y * v->size().z, 0.0f) << v->object().path();
    }
}

// The world round a course is only drawn: nothing of it collides, and what stands above the
// height at which a fall is decided stands well clear of the course or under its deck, so
// the rules see every fall as before.
TEST_F(SceneVisualsTest, TheSceneryRoundACourseIsOutOfTheWayOfEveryFall) {
    for (int index : {1, 8, 30, 48}) {
        SCOPED_TRACE("build index " + std::to_string(index));
        launch(index);
        pk::SceneObject* scenery = engine->findPath("Scenery");
        ASSERT_TRUE(scenery);
        EXPECT_TRUE(scenery->getAllInChildren<pk::Collider>(true).empty());
        // The course's extent on the ground, from its pieces' boxes as turned.
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
        // Starting from reversed extremes (min at 1e9, max at -1e9), the first box sets all four
        // bounds and later ones only widen them.
        for (auto* c : engine->findPath("Course")->getAllInChildren<pk::BoxCollider>(true)) {
            const pk::Vec3 p = c->object().transform().position();
            // Column i of the matrix is where the box's own axis i points in the world, so
            // `r[0].x` is how much of its width runs along world x.
            const glm::mat3 r = glm::mat3_cast(c->object().transform().rotation());
            // Half the world-aligned extent of a turned box: each side counts by the size of its
            // axis's x part. A box of 4 x 1 x 2 turned 90 degrees about y gives hx = (0*4 + 0*1 +
            // 1*2) / 2 = 1, and the line below gives hz = (1*4 + 0*1 + 0*2) / 2 = 2. The absolute
            // values keep axes pointing the other way from cancelling out.
            const float hx = (std::abs(r[0].x) * c->size.x + std::abs(r[1].x) * c->size.y + std::abs(r[2].x) * c->size.z) * 0.5f;
            const float hz = (std::abs(r[0].z) * c->size.x + std::abs(r[1].z) * c->size.y + std::abs(r[2].z) * c->size.z) * 0.5f;
            minX = std::min(minX, p.x - hx), maxX = std::max(maxX, p.x + hx), minZ = std::min(minZ, p.z - hz), maxZ = std::max(maxZ, p.z + hz);
        }
        int tall = 0;
        for (auto* v : scenery->getAllInChildren<pk::Visual>(true)) {
            // The offset is given in the object's own axes, so it is turned with the object before
            // being added to the position.
            const pk::Vec3 at = v->object().transform().position() + v->object().transform().rotation() * v->offset();
            // Only the top of the Visual matters here: whatever ends below -5 is skipped, however
            // close to the course it stands.
            if (at.y + v->size().y * 0.5f < -5.0f) continue;
            ++tall;
            // Under the deck means that the top is no higher than 0 and the centre lies inside the
            // course's extent on the ground.
            const bool under = at.y + v->size().y * 0.5f <= 0.0f && at.x > minX && at.x < maxX && at.z > minZ && at.z < maxZ;
            // The largest distance past any of the four sides, negative when the centre is inside.
            // For a course spanning x -10..10 and z 0..50, a centre at x 25, z 20 gives max(-35,
            // 15, -20, -30) = 15, which clears the limit of 10. It is the gap along one axis, not
            // the straight-line distance to a corner.
            const float out = std::max({minX - at.x, at.x - maxX, minZ - at.z, at.z - maxZ});
            EXPECT_TRUE(under || out > 10.0f) << v->object().path() << " at " << at.x << ", " << at.y << ", " << at.z;
        }
        // Without this, scenery with nothing above -5 would skip every check in the loop and pass.
        EXPECT_GT(tall, 0) << "a world stands round the course";
    }
}

// The low preset dresses a course with about half the trees, lamp posts and buildings of
// medium (the same first ones), high with more; all of it still only drawn.
TEST_F(SceneVisualsTest, TheLowPresetPlacesAboutHalfTheSceneryAndHighMore) {
    // Launches a level under one preset and returns how many direct children of Scenery bear each
    // name. The preset is set before the launch so that it is in force while the level is built.
    auto count = [&](int index, pk::QualityPreset preset) {
        pk::QualityChoice choice;
        choice.preset = preset;
        pk::RenderQuality::set(choice);
        launch(index);
        pk::SceneObject* scenery = engine->findPath("Scenery");
        // EXPECT is used because ASSERT returns without a value, which a lambda returning a map
        // cannot do.
        EXPECT_TRUE(scenery && scenery->getAllInChildren<pk::Collider>(true).empty());
        std::map<std::string, int> n;
        for (auto& c : scenery->children()) ++n[c->name];
        // The quality choice outlives a launch, so it is put back to the default here; otherwise
        // later tests would inherit this preset.
        pk::RenderQuality::set(pk::QualityChoice{});
        return n;
    };
    for (int index : {1, scenes::kCityIndex}) {
        SCOPED_TRACE("build index " + std::to_string(index));
        auto low = count(index, pk::QualityPreset::Low), medium = count(index, pk::QualityPreset::Medium),
             high = count(index, pk::QualityPreset::High);
        for (const char* kind : {"Tree", "LampPost", "Building"}) {
            SCOPED_TRACE(kind);
            // Indexing the map adds a zero for a name it lacks, so a kind this course does not use
            // reads as 0 and is passed over.
            if (medium[kind] == 0) continue;
            // Integer arithmetic leaves some slack round one half. With 9 on medium, low may hold
            // at most (9 + 1) / 2 + 1 = 6 and must hold at least 9 / 3 = 3.
            EXPECT_LE(low[kind], (medium[kind] + 1) / 2 + 1);
            EXPECT_GE(low[kind], medium[kind] / 3);
            EXPECT_GE(high[kind], medium[kind]);
        }
        // Guards the loop above: if medium had none of the three kinds, each would be skipped and
        // nothing compared.
        EXPECT_GT(medium["Tree"], 0);
        EXPECT_EQ(low["Hill"], medium["Hill"]) << "the horizon stays";
    }
}

// A handbrake turn leaves marks on the floor that stay once the car drives on; driving
// straight without sliding leaves none. The marks are drawn only.
TEST_F(SceneVisualsTest, ASlideLeavesTyreMarksThatStayAndGrippingLeavesNone) {
    launch(17);
    // The car gets half a minute's worth of nothing but frames, 30 of them, before any input, so
    // the count below starts from a car at rest.
    frames(30);
    pk::Vehicle* car = pk::Vehicle::active().get();
    ASSERT_TRUE(car);
    auto* marks = car->object().get<TyreMarks>();
    ASSERT_TRUE(marks);
    car->throttle = 0.4f;
    frames(90);
    EXPECT_EQ(marks->laid, 0) << "a car pulling away gently leaves no marks";
    // Full throttle builds up the speed the handbrake turn needs; the slide itself starts only
    // when the controls change below.
    car->throttle = 1.0f;
    frames(90);
    car->throttle = 0.0f, car->steering = 1.0f, car->handbrake = true;
    frames(90);
    // Read while the handbrake is still on, so the count covers the slide and not the recovery
    // after it.
    const int laid = marks->laid;
    EXPECT_GT(laid, 4);
    car->handbrake = false, car->steering = 0.0f;
    frames(60);
    // The marks hang under a root of their own and not under the car, so they do not move along
    // when it drives on.
    pk::SceneObject* root = engine->findPath("TyreMarks");
    ASSERT_TRUE(root);
    // `laid` is read afresh, as marks may still be added while the car recovers. It can count past
    // the cap, whereas the number of objects stops at `kMaxMarks`, hence the smaller of the two.
    EXPECT_EQ(static_cast<int>(root->children().size()), std::min(marks->laid, TyreMarks::kMaxMarks)) << "the marks stay";
    EXPECT_TRUE(root->getAllInChildren<pk::Collider>(true).empty());
    for (auto* v : root->getAllInChildren<pk::Visual>(true)) EXPECT_LT(std::abs(v->object().transform().position().y), 0.1f);
}

TEST_F(SceneVisualsTest, TheParkingBayIsPaintedOnItsFloorWithAnArrowOnlyWhereTheHeadingIsTested) {
    struct Case {
        int index;
        bool arrow;
    } cases[] = {{17, true}, {18, true}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("build index " + std::to_string(c.index));
        launch(c.index);
        pk::SceneObject* bay = engine->findPath("ParkingArea");
        ASSERT_TRUE(bay);
        auto* lines = bay->get<pk::Visual>();
        ASSERT_TRUE(lines);
        EXPECT_EQ(lines->mesh(), pk::MeshKind::BayLines);
        // The bay's position can be above the ground, so the paint must be offset down by the same
        // height. A bay at y 1.0 with an offset of -0.99 puts the lines at 0.01, inside the 0.05
        // allowed.
        const float floorY = bay->transform().position().y + lines->offset().y;
        EXPECT_NEAR(floorY, 0.0f, 0.05f) << "paint lies on the floor, not mid-air in the volume";
        pk::SceneObject* arrow = bay->find("HeadingArrow");
        // Checked both ways: the arrow must be there for 17 and 18 and must be absent for 1.
        ASSERT_EQ(arrow != nullptr, c.arrow);
        if (!arrow) continue;
        EXPECT_EQ(arrow->get<pk::Visual>()->mesh(), pk::MeshKind::Arrow);
        // The arrow points where the parking rule wants the car's nose.
        const pk::Quat q = arrow->transform().rotation();
        // A quaternion and its negative are the same rotation, so the sign is settled by making w
        // non-negative. For a turn about the vertical axis, y is then the sine of half the angle.
        const float y = q.w < 0.0f ? -q.y : q.y;
        if (c.index == 18) {
            // About a quarter turn to the negative side: -90 degrees gives sin(-45) = -0.71, and
            // the limits allow roughly -116 to -67 degrees.
            EXPECT_TRUE(y > -0.85f && y < -0.55f) << y;
        } else {
            // Close to no turn at all: 0.15 is the sine of half of about 17 degrees, so the arrow
            // may be off by that much either way.
            EXPECT_TRUE(y > -0.15f && y < 0.15f) << y;
        }
    }
}

TEST_F(SceneVisualsTest, ThePlayerCarsWheelsAndLampsFollowTheVehicle) {
    launch(1);
    frames(3);
    pk::Vehicle& car = *pk::Vehicle::active();
    auto* look = car.object().get<pk::VehicleLook>();
    ASSERT_TRUE(look);
    // The tests below index the look's wheels directly, so there must be one for each wheel of the
    // car.
    ASSERT_EQ(look->wheels.size(), car.wheels.size());
    for (const char* part : {"Body", "Cabin", "Glass"}) {
        pk::SceneObject* o = car.object().find(part);
        ASSERT_TRUE(o && o->get<pk::Visual>()) << part;
        EXPECT_FALSE(o->get<pk::Visual>()->model().empty()) << part << " names its car model";
    }
    // True only when the list has lamps and all of them are lit. An empty list gives false, so a
    // car without lamps cannot pass the checks that expect light.
    auto lit = [](const std::vector<pk::Ref<pk::Visual>>& lamps) {
        for (auto& l : lamps)
            if (!l->lit()) return false;
        return !lamps.empty();
    };
    EXPECT_FALSE(lit(look->brakeLights));
    EXPECT_FALSE(lit(look->reverseLights));

    // Full lock to the right while rolling forwards: the front wheels turn right and spin on.
    car.throttle = 0.6f;
    car.steering = 1.0f;
    frames(40);
    // A copy, not a reference, so that it still holds the old spin when the wheel is compared one
    // frame later.
    const pk::WheelState front = look->wheels[0]->wheel();
    EXPECT_GT(front.steerDegrees, 5.0f);
    EXPECT_EQ(look->wheels[2]->wheel().steerDegrees, 0.0f) << "rear wheels do not steer";
    // The version is what tells a reader that the look changed; a spinning wheel must raise it, or
    // its new pose would go unnoticed.
    const auto version = look->wheels[0]->version();
    frames(1);
    EXPECT_NE(look->wheels[0]->wheel().spinDegrees, front.spinDegrees) << "a rolling wheel spins";
    EXPECT_GT(look->wheels[0]->version(), version);
    // Standing on its springs, the suspension carries the car's weight.
    EXPECT_GT(look->wheels[3]->wheel().suspensionTravel, -0.3f);
    EXPECT_LT(look->wheels[3]->wheel().suspensionTravel, 0.3f);

    car.throttle = 0.0f;
    car.brake = 1.0f;
    // The lamps are set from the vehicle's state as frames run, so a change of input needs one
    // frame before it shows.
    frames(1);
    EXPECT_TRUE(lit(look->brakeLights));
    car.brake = 0.0f;
    // The brake is let go in the same step as the gear change, so the next frame must both darken
    // one set of lamps and light the other. With the throttle at zero, it is the gear that lights
    // the reverse lamps.
    car.changeGear(-1);
    frames(1);
    EXPECT_FALSE(lit(look->brakeLights));
    EXPECT_TRUE(lit(look->reverseLights));
}

TEST_F(SceneVisualsTest, TheMenuDressesTheShowroomAndTheFrontPage) {
    launch();
    frames(2);
    for (int i = 0; i < 4; ++i) {
        pk::SceneObject* model = engine->findPath("Canvas/ShowRoom/ShowCars/Car" + std::to_string(i));
        ASSERT_TRUE(model) << i;
        ASSERT_TRUE(model->find("Body")) << i;
        EXPECT_EQ(model->find("Body")->get<pk::Visual>()->mesh(), pk::MeshKind::CarBody);
        ASSERT_TRUE(model->find("Wheel3")) << i;
    }
    pk::SceneObject* stage = engine->findPath("Canvas/ShowRoom/Turntable");
    ASSERT_TRUE(stage && stage->get<Turntable>() && stage->get<pk::Visual>());
    pk::SceneObject* backdrop = engine->findPath("MenuBackdrop");
    ASSERT_TRUE(backdrop);
    EXPECT_GE(backdrop->getAllInChildren<pk::Visual>(true).size(), 3u);

    // The car on show turns; a turn is a pose change, not a look change.
    pk::SceneObject& shown = *engine->findPath("Canvas/ShowRoom/ShowCars/Car1");
    // Both the car and the showroom above it have to be active, since an object under an inactive
    // parent does not count as active.
    shown.setActive(true);
    engine->findPath("Canvas/ShowRoom")->setActive(true);
    frames(1);
    const pk::Quat before = shown.transform().localRotation();
    frames(30);
    // Equal unit quaternions have a dot product of 1, and it falls as the cosine of half the angle
    // between them. A difference of 1e-4 corresponds to a turn of about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(before, shown.transform().localRotation()) - 1.0f), 1e-4f);
}

TEST(Visual, SettersMarkOnlyRealChanges) {
    pk::Engine engine;
    auto& o = pk::create("Thing");
    auto& v = o.add<pk::Visual>(pk::MeshKind::Box, pk::Vec3(1.0f), pk::Material{});
    // The cases run in order on one Visual and build on each other: "same colour" marks nothing
    // only because the case before it set that colour. Moving or inserting a row can change what
    // later rows should expect.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool marks;
    } cases[] = {
        {"colour", [&] { v.setColor(pk::Color{0.5f, 0, 0, 1}); }, true},
        {"same colour", [&] { v.setColor(pk::Color{0.5f, 0, 0, 1}); }, false},
        {"size", [&] { v.setSize(pk::Vec3(2.0f, 1.0f, 1.0f)); }, true},
        {"flat size refused", [&] { v.setSize(pk::Vec3(2.0f, 0.0f, 1.0f)); }, false},
        {"not-a-number size refused", [&] { v.setSize(pk::Vec3(NAN, 1.0f, 1.0f)); }, false},
        {"lit", [&] { v.setLit(false); }, true},
        {"wheel", [&] { v.setWheel({10.0f, 90.0f, 0.02f}); }, true},
        {"same wheel", [&] { v.setWheel({10.0f, 90.0f, 0.02f}); }, false},
        {"material", [&] { v.setMaterial(scenes::look("glass")); }, true},
        {"model", [&] { v.setModel("Pickup"); }, true},
        {"hidden", [&] { v.setHidden(true); }, true},
        {"still hidden", [&] { v.setHidden(true); }, false},
        {"disabled", [&] { v.setEnabled(false); }, true},
    };
    for (const Case& c : cases) {
        // Two counters are watched: the Visual's own version and the serial shared by everything.
        // They must move together, or both stay still when a value is refused or repeated.
        const auto before = v.version();
        const auto serial = pk::changeSerial();
        c.change();
        EXPECT_EQ(v.version() != before, c.marks) << c.what;
        EXPECT_EQ(pk::changeSerial() != serial, c.marks) << c.what;
    }
    // The "size" case left this value, and the flat and not-a-number sizes tried after it must not
    // have touched it.
    EXPECT_EQ(v.size(), pk::Vec3(2.0f, 1.0f, 1.0f)) << "a refused size keeps the last good one";
    EXPECT_FALSE(v.castsShadow()) << "translucent glass casts no shadow";
}

TEST(Visual, WidgetSettersAndOutsideFieldSetsMark) {
    pk::Engine engine;
    auto& o = pk::create("Label");
    auto& text = o.add<pk::Text>();
    auto& image = o.add<pk::Image>();
    auto& raw = o.add<pk::RawImage>();
    // Each row names its widget because the three keep separate versions. Rows for the same widget
    // depend on order: the fill of 0.5 set first is what makes the last fill row a repeat.
    struct Case {
        const char* what;
        pk::Component& widget;
        std::function<void()> change;
        bool marks;
    } cases[] = {
        {"text", text, [&] { text.setText("12"); }, true},
        {"same text", text, [&] { text.setText("12"); }, false},
        {"text colour", text, [&] { text.setColor(pk::Color::white()); }, true},
        {"font size", text, [&] { text.setFontSize(30); }, true},
        {"font size 0 refused", text, [&] { text.setFontSize(0); }, false},
        {"field set from outside", text, [&] { pk::Registry::setField(text, "fontSize", 18); }, true},
        {"sprite", image, [&] { image.setSprite("Star"); }, true},
        {"image colour", image, [&] { image.setColor(pk::Color::clear()); }, true},
        {"fill", image, [&] { image.setFillAmount(0.5f); }, true},
        {"fill not a number refused", image, [&] { image.setFillAmount(NAN); }, false},
        {"fill clamped to where it is", image, [&] { image.setFillAmount(0.5f); }, false},
        {"texture", raw, [&] { raw.setTexture("AdIcon"); }, true},
        {"raw colour", raw, [&] { raw.setColor(pk::Color::black()); }, true},
    };
    for (const Case& c : cases) {
        const auto before = c.widget.version();
        c.change();
        EXPECT_EQ(c.widget.version() != before, c.marks) << c.what;
    }
    // The last accepted value is the 18 written by field name; it replaced the 30 from the setter,
    // and the 0 in between was refused.
    EXPECT_EQ(text.fontSize(), 18);
    EXPECT_EQ(text.text(), "12");
}

TEST_F(SceneVisualsTest, ADentReachesTheBodysVisual) {
    launch(1);
    frames(2);
    pk::SceneObject* shell = pk::Vehicle::active()->object().find("Body");
    ASSERT_TRUE(shell);
    auto& mesh = *shell->get<BodyMesh>();
    auto& look = *shell->get<pk::Visual>();
    const auto dents = look.dentVersion();
    // A copy of the vertices, so the edits below reach the mesh only through `setVertices`.
    BodyMesh::Vertices dented = mesh.vertices();
    dented[0] -= pk::Vec3(0.0f, 0.0f, 0.2f);
    // Taken before the dent is applied, to compare with the rest shape afterwards.
    const pk::Vec3 rest = mesh.vertices()[0];
    mesh.setVertices(dented);
    EXPECT_GT(look.dentVersion(), dents);
    ASSERT_TRUE(look.restShape() && look.dentedShape());
    // The rest shape must keep the undented vertex while the dented shape takes the new one, so
    // that the two can be told apart.
    EXPECT_EQ((*look.restShape())[0], rest);
    EXPECT_EQ((*look.dentedShape())[0], dented[0]);
    // A second dent writes the same instance in place; the visual is marked again.
    dented[1] -= pk::Vec3(0.1f);
    // With the same instance reused, its address says nothing about the second dent; only the dent
    // version shows it.
    const auto first = look.dentVersion();
    mesh.setVertices(dented);
    EXPECT_GT(look.dentVersion(), first);
    EXPECT_EQ((*look.dentedShape())[1], dented[1]);
}

TEST(Visual, ActiveFlagFlipsAreMarked) {
    pk::Engine engine;
    auto& o = pk::create("Thing");
    // Read after the object is created, so that changes made by creating it are not counted.
    const auto serial = pk::changeSerial();
    o.setActive(true);
    EXPECT_EQ(o.activeVersion(), 0u) << "already active: nothing changed";
    EXPECT_EQ(pk::changeSerial(), serial);
    o.setActive(false);
    o.setActive(true);
    // Each flip counts, even though the flag ends where it began: off and on again makes two.
    EXPECT_EQ(o.activeVersion(), 2u);
    EXPECT_GT(pk::changeSerial(), serial);
}

TEST(Looks, TheGameFileHoldsEveryMaterialTheBuildersName) {
    // The log is emptied first, so any line found after the lookups comes from them.
    pk::Log::clear();
    for (const char* name : {"asphalt", "road", "concrete", "wall", "container", "hazard", "cone", "barrier",
                             "checkpoint", "targetBay", "arrow", "hitMarker", "container2", "container3", "container4",
                             "container5", "grass", "hill", "farHill", "sea", "quay", "building1", "building2", "building3",
                             "building4", "treeLeaves", "treeLeaves2", "treeTrunk", "lampPost", "lampHead", "fence", "stageBackdrop", "kerb", "tyreMark"})
        (void)scenes::look(name);
    // Lookup results are dropped above; a problem with a name shows up as a log line, and each
    // line is reported as a failure of its own.
    for (const auto& line : pk::Log::all()) ADD_FAILURE() << line.text;
    EXPECT_TRUE(scenes::look("checkpoint").translucent);
    EXPECT_EQ(scenes::look("hazard").surface, pk::Surface::Hazard);
}

TEST(Looks, BadEntriesAreNamedAndLeftOutWhileTheRestRead) {
    struct Case {
        const char* text;
        const char* error;  // part of the one error expected; "" for none
        int materials;
    } cases[] = {
        {R"({"materials": {"a": {"color": [1, 0, 0]}, "b": {"roughness": 0.2}}})", "", 2},
        {R"({"materials": {"a": {"metalness": 1, "surface": "carPaint"}, "b": {"surface": "lamp"}}})", "", 2},
        {R"({"materials": {"a": {"metalness": 1.5}}})", "materials.a.metalness: expected a number from 0 to 1", 0},
        {R"({"materials": {"a": {"color": [1, 0]}, "b": {}}})", "materials.a.color: expected [r, g, b] or", 1},
        {R"({"materials": {"a": {"color": [1, 2, 0]}}})", "materials.a.color[1]: expected a number from 0 to 1", 0},
        {R"({"materials": {"a": {"emissive": [1, 1, 1, 1]}}})", "materials.a.emissive: expected [r, g, b]", 0},
        {R"({"materials": {"a": {"surface": "velvet"}}})", "materials.a.surface: unknown surface", 0},
        {R"({"materials": {"a": {"shiny": true}}})", "materials.a.shiny: unknown field", 0},
        {R"({"materials": {"a": {"translucent": 1}}})", "materials.a.translucent: expected true or false", 0},
        {R"({"materials": []})", "expected {\"materials\"", 0},
        {R"({"materials": {"a": )", "not valid JSON", 0},
    };
    // The material count shows how far an error reaches. A colour with two numbers in "a" drops
    // only "a", so the row that also holds a valid "b" expects 1.
    for (const Case& c : cases) {
        const scenes::LooksParse parsed = scenes::parseLooks(c.text, "looks.json");
        EXPECT_EQ(static_cast<int>(parsed.materials.size()), c.materials) << c.text;
        if (*c.error == '\0') {
            EXPECT_TRUE(parsed.errors.empty()) << c.text;
        } else {
            // Exactly one error is expected for each bad text, so a single mistake must not set
            // off follow-up messages. The assertion also protects the indexing below.
            ASSERT_EQ(parsed.errors.size(), 1u) << c.text;
            EXPECT_NE(parsed.errors[0].find(c.error), std::string::npos) << parsed.errors[0];
            // Searching backwards from position 0 can only match at the very start, so this checks
            // that the message begins with the file name passed to the parser.
            EXPECT_EQ(parsed.errors[0].rfind("looks.json: ", 0), 0u) << parsed.errors[0];
        }
    }
}

}  // namespace

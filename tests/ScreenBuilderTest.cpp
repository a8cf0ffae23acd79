// Screens from data: the generic builder, what a damaged file does, and the game's own files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/LocalizationScript.h"
#include "frontend/UIController.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ScreenBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/ScreenFiles.h"
#include "TextMutation.h"

namespace {

// Records what it held when its creation step ran, and the calls its buttons make.
class Probe : public pk::Component {
    PK_COMPONENT(Probe)
public:
    // A component reference: the file gives an object's path, and the builder takes the Text that
    // object carries. An object without one is an error for this field.
    pk::Ref<pk::Text> label;
    pk::Ref<pk::SceneObject> panel;
    std::vector<pk::Ref<pk::SceneObject>> items;
    int count = 0;
    // Becomes true only if the label was already wired when awake ran, which is how the test sees
    // the builder's order of work.
    bool labelAtAwake = false;
    std::vector<int> calls;
    void awake() override { labelAtAwake = static_cast<bool>(label); }
    void Pick(int n) { calls.push_back(n); }
    // The names given here are the ones a screen file may use as keys or call from a button.
    // labelAtAwake and calls are left out, so a file cannot set them.
    static void reflect(pk::Reflector<Probe>& r) {
        r.field("label", &Probe::label).field("panel", &Probe::panel).field("items", &Probe::items).field("count", &Probe::count)
            .method("Pick", &Probe::Pick);
    }
};

// The probe refers forward to objects made after it and to one inside another top object.
const char* kScreen = R"({"objects": [
  {"name": "Menu", "components": [{"type": "Probe", "label": "Menu/Title", "panel": "Side", "count": 3,
                                   "items": ["Menu/Title", "Side/Go"]}],
   "children": [
     {"name": "Title", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "sizeDelta": [0, 120]},
        {"type": "Text", "text": "HELLO", "fontSize": 48, "color": "#FF000080"}]}]},
  {"name": "Side", "active": false, "tag": "Panel", "children": [
     {"name": "Go", "components": [{"type": "Button", "onClick": [
        {"target": "Menu", "component": "Probe", "method": "Pick", "arg": 7}]}]}]}]})";

class ScreenBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Component types have to be registered before a build, since a file naming an unknown
        // type is refused as a whole.
        pk::Registry::ensure<Probe>();
        scenes::registerScreenTypes();
        cursor = pk::Log::count();
    }
    // Parses text held in memory under the name test.json, which is the name the expected messages
    // carry. Text that cannot be used still goes on to build, which then returns errors and no
    // objects.
    pk::ScreenBuild build(const std::string& text, pk::SceneObject* parent = nullptr) {
        return pk::ScreenBuilder::build(*pk::ScreenFile::parse(text, "test.json"), parent);
    }
    // A new engine for every test, made before SetUp runs. pk::create and the builder work on it
    // without being handed it.
    pk::Engine engine;
    std::size_t cursor = 0;
};

TEST_F(ScreenBuilderTest, BuildsTheTreeSetsFieldsAndWiresBeforeCreationSteps) {
    auto& canvas = pk::create("Canvas");
    // The file's own paths start at its top objects, such as Menu/Title, and have to resolve
    // although everything is built beneath Canvas.
    const auto built = build(kScreen, &canvas);
    ASSERT_TRUE(built.errors.empty()) << built.errors.front();
    ASSERT_EQ(built.objects.size(), 2u);
    EXPECT_EQ(built.objects[0]->path(), "Canvas/Menu");

    auto* probe = built.top("Menu")->get<Probe>();
    ASSERT_NE(probe, nullptr);
    // Title is a child made after Menu's own components, so this holds only if the whole tree is
    // made first, then the references are filled in, and awake runs last.
    EXPECT_TRUE(probe->labelAtAwake);
    EXPECT_EQ(probe->label->text(), "HELLO");
    EXPECT_EQ(probe->label->fontSize(), 48);
    EXPECT_FLOAT_EQ(probe->label->color().r, 1.0f);
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(probe->label->color().a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(probe->count, 3);
    // Side comes later in the file and starts inactive; neither keeps a reference from finding it.
    EXPECT_EQ(probe->panel.get(), built.top("Side"));
    ASSERT_EQ(probe->items.size(), 2u);
    EXPECT_EQ(probe->items[1]->path(), "Canvas/Side/Go");

    auto* rect = engine.findPath("Canvas/Menu/Title")->get<pk::RectTransform>();
    EXPECT_EQ(rect->anchorMin, pk::Vec2(0, 1));
    EXPECT_EQ(rect->sizeDelta, pk::Vec2(0, 120));
    EXPECT_EQ(rect->pivot, pk::Vec2(0.5f, 0.5f));  // unset fields keep their defaults

    pk::SceneObject* side = built.top("Side");
    EXPECT_FALSE(side->activeSelf());
    EXPECT_EQ(side->tag, "Panel");
    // The button sits under an object the file leaves inactive, so that is shown before the click.
    side->setActive(true);
    EXPECT_TRUE(side->find("Go")->get<pk::Button>()->click());
    // The 7 is the arg in the file, handed through the button to Pick.
    EXPECT_EQ(probe->calls, std::vector<int>{7});
}

TEST_F(ScreenBuilderTest, AnUnusableFileBuildsNothingAndSaysWhereItIsWrong) {
    struct Case {
        const char* text;
        const char* says;
    };
    // Faults in the file's structure are located by index and name, as in
    // objects[0](A).children[0](B); unknown component types and fields are located by the object's
    // path, as in A/B.
    const Case cases[] = {
        {"{\"objects\": [", "test.json: not valid JSON"},
        {"{\"objects\": []}", "test.json: file: needs \"objects\""},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "objects[0](A): unknown key \"colour\""},
        {R"({"objects": [{"name": "A/B"}]})", "holds a \"/\""},
        {R"({"objects": [{"name": "A"}, {"name": "A"}]})", "a second top-level object named \"A\""},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": 3}]}]}]})",
         "objects[0](A).children[0](B).components[0]: needs a \"type\""},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Widget"}]}]}]})",
         "test.json: A/B: unknown component type \"Widget\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Text", "txt": "x"}]}]})",
         "test.json: A: Text has no field \"txt\""},
    };
    for (const Case& c : cases) {
        const std::size_t roots = engine.activeScene().roots().size();
        const auto built = build(c.text);
        EXPECT_TRUE(built.objects.empty()) << c.text;
        // Refusal covers the whole file: where the fault lies in child B, the sound parent A must
        // not be left in the scene either.
        EXPECT_EQ(engine.activeScene().roots().size(), roots) << c.text;
        ASSERT_FALSE(built.errors.empty()) << c.text;
        EXPECT_NE(built.errors.front().find(c.says), std::string::npos) << built.errors.front();
        EXPECT_TRUE(pk::Log::contains(c.says)) << c.says;
    }
}

// A wrong value costs only the field it was meant for, whereas an unknown type or field name
// refuses the file.
TEST_F(ScreenBuilderTest, AValueThatDoesNotFitLeavesItsFieldAndTheRestIsBuilt) {
    struct Case {
        const char* component;
        const char* says;
    };
    // 1e12 is a whole number but lies beyond the range of an int, so it is refused like a word
    // would be.
    const Case cases[] = {
        {R"({"type": "Probe", "label": "A/Missing"})", "A: Probe.label: no object at \"A/Missing\""},
        {R"({"type": "Probe", "label": "A"})", "\"A\" carries no Text"},
        {R"({"type": "Probe", "count": "three"})", "Probe.count: expected a whole number, not \"three\""},
        {R"({"type": "Probe", "count": 1e12})", "Probe.count: expected a whole number"},
        {R"({"type": "Text", "color": "#12345"})", "Text.color: expected a colour"},
        {R"({"type": "Image", "icons": {"sound_on": 3}})", "Image.icons: expected one of the icon names as a string"},
        {R"({"type": "Button", "onClick": [{"target": "A", "component": "Probe", "method": "Fly"}]})",
         "Probe has no operation \"Fly\""},
        {R"({"type": "Animator", "controller": {"name": "G", "layers": [{"name": "Base", "states": [], "transitions": [{"from": "X", "to": "Y"}]}]}})",
         "Animator.controller: "},
    };
    for (const Case& c : cases) {
        // The faulty component is set beside a plain Probe, which gives the Fly case something to
        // look the method up on. Child B comes after the fault and shows that building went on.
        const auto built = build(std::string(R"({"objects": [{"name": "A", "components": [{"type": "Probe"}, )") + c.component +
                                 R"(], "children": [{"name": "B"}]}]})");
        ASSERT_EQ(built.objects.size(), 1u) << c.component;
        EXPECT_NE(built.objects[0]->find("B"), nullptr);
        auto* probe = built.objects[0]->get<Probe>();
        EXPECT_FALSE(probe->label);
        EXPECT_EQ(probe->count, 0);
        ASSERT_EQ(built.errors.size(), 1u) << c.component;
        // rfind with position 0 matches only at the very start, so the message has to open with
        // the file and the object.
        EXPECT_EQ(built.errors[0].rfind("Screen test.json: A: ", 0), 0u) << built.errors[0];
        EXPECT_NE(built.errors[0].find(c.says), std::string::npos) << built.errors[0];
        // The next case builds a top-level object of the same name.
        pk::destroy(*built.objects[0]);
    }
}

TEST_F(ScreenBuilderTest, EveryShippedScreenFileBuildsCleanly) {
    const std::filesystem::path folder = std::filesystem::path(PARKLINE_DATA_ROOT) / "screens";
    // What the files reach outside themselves by absolute path.
    pk::create("LocalizationScript").add<LocalizationScript>();
    pk::create("UIController").add<UIController>();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        auto& canvas = pk::create("Canvas");
        const auto built = pk::ScreenBuilder::build(entry.path().string(), &canvas);
        // The message is put together only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(built.errors.empty()) << entry.path() << ": " << built.errors.front();
        EXPECT_FALSE(built.objects.empty()) << entry.path();
    }
    // The loop passes when it finds nothing, so a missing set of screens has to be caught here.
    EXPECT_GE(files, 5);
}

TEST_F(ScreenBuilderTest, EveryShippedAnimatorGraphReadsCleanly) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(PARKLINE_DATA_ROOT) / "anims")) {
        ++files;
        std::ifstream in(entry.path());
        // There is no filter on the extension, so whatever lies in this folder has to read as an
        // animator graph. The strict reader reports a fault by throwing.
        EXPECT_NO_THROW(pk::AnimatorController::fromJsonStrict(pk::Json::parse(in))) << entry.path();
    }
    EXPECT_GE(files, 5);
}

TEST_F(ScreenBuilderTest, ATemplateNamesOneObjectOfAFile) {
    const std::string path = scenes::screenPath("Offers");
    auto& parent = pk::create("Parent");
    // Only the named object is made, with its children, out of a file that holds several offers.
    auto& offer = pk::instantiate(pk::ScreenBuilder::templateOf(path, "UnlockCar3"), &parent);
    EXPECT_EQ(offer.path(), "Parent/UnlockCar3");
    ASSERT_NE(offer.find("Get"), nullptr);
    EXPECT_EQ(offer.find("Price")->get<pk::Text>()->text(), "500");

    // An unknown name still yields a template that can be instantiated: the caller gets an empty
    // object and the log says why.
    auto missing = pk::ScreenBuilder::templateOf(path, "UnlockCar9");
    auto& empty = pk::instantiate(missing, &parent);
    EXPECT_EQ(empty.childCount(), 0u);
    EXPECT_TRUE(pk::Log::contains("no object \"UnlockCar9\""));
}

// Damaged copies of a real screen file: each is refused with a reason, or builds; none crashes.
TEST_F(ScreenBuilderTest, MutatedScreenFilesNeverCrashTheBuilder) {
    std::ifstream in(scenes::screenPath("ResultScreens"));
    std::stringstream content;
    content << in.rdbuf();
    const std::string seed = content.str();
    // A fixed seed gives the same sequence of random numbers on each run, so a failing mutant can
    // be met again.
    std::mt19937 rng(20261223);
    int runs = 0, built = 0;
    for (; runs < 300; ++runs) {
        const std::string text = mutateText(seed, rng, 6);
        auto file = pk::ScreenFile::parse(text, "mutant.json");
        // A file is either usable with no error text or refused with one; the build below is tried
        // in both cases.
        EXPECT_EQ(file->ok(), file->error().empty());
        auto& canvas = pk::create("Canvas");
        const auto result = pk::ScreenBuilder::build(*file, &canvas);
        if (!file->ok()) EXPECT_TRUE(result.objects.empty());
        built += !result.objects.empty();
        // Lets whatever was built live through a frame, so that a crash in its first update would
        // show as well.
        engine.frame(1.0 / 60);
        pk::destroy(canvas);
        // The objects were built under the canvas just destroyed, so each reference is tested
        // before it is used.
        for (const auto& o : result.objects)
            if (o) pk::destroy(*o);
        engine.frame(1.0 / 60);
    }
    RecordProperty("built", built);
    // If every mutant were refused, the builder itself would never have been tried on damaged
    // data.
    EXPECT_GT(built, 0);
}

}  // namespace

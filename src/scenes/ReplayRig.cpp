#include "scenes/ReplayRig.h"

#include <filesystem>

#include "core/DataManager.h"
#include "level/ParkScore.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "garage/CarTable.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "replay/FailureReplay.h"
#include "replay/ParkReplay.h"
#include "replay/GhostCar.h"
#include "replay/ReplaySettings.h"
#include "replay/RunRecorder.h"
#include "scenes/CarLooks.h"
#include "scenes/Looks.h"

namespace scenes {

namespace {

// An index the table lacks is logged and replaced by car 0, so the table must have at least that
// entry. The failure replay uses this for the selected car too, although the message speaks of the
// ghost.
const CarModel& modelOf(int car) {
    const CarTable& table = CarTable::game();
    if (const CarSpec* entry = table.car(car)) return entry->model;
    pk::Log::error("The ghost was parked in car " + std::to_string(car) + ", which the car table lacks; showing car 0");
    return table.car(0)->model;
}

// Every visual of the car in one translucent look: nothing of it hides the course behind.
void makeGhostly(pk::SceneObject& car) {
    const pk::Material& ghost = look("ghost");
    for (pk::Visual* v : car.getAllInChildren<pk::Visual>(true)) {
        v->setMaterial(ghost);
        v->setLit(true);  // the faint glow of the ghost look shows on every part
    }
}

// An empty result means there is nowhere to keep ghosts; the caller then leaves the file path and
// the best run unset.
std::filesystem::path ghostFolder() {
    const pk::StoredSettings& store = pk::settings();
    if (!store.persistent() || store.path().empty()) return {};
    return std::filesystem::path(store.path()).parent_path();
}

// The lose screen's bar under the replay: drag it, pause, and change the view.
void wireReplayControls(pk::SceneObject& controls, FailureReplay& replay) {
    replay.controls = controls;
    if (pk::SceneObject* scrub = controls.find("Scrub"))
        if (auto* slider = scrub->get<pk::Slider>()) {
            replay.bar = slider;
            slider->onValueChanged.addValueBinding(pk::Ref<pk::Component>(&replay), "Scrub");
        }
    auto wire = [&](const char* name, const char* method) -> pk::Text* {
        pk::SceneObject* o = controls.find(name);
        pk::Button* button = o ? o->get<pk::Button>() : nullptr;
        if (!button) {
            pk::Log::error(std::string("The lose screen's replay controls have no \"") + name + "\" button");
            return nullptr;
        }
        button->onClick.addBinding(pk::Ref<pk::Component>(&replay), method);
        pk::SceneObject* words = o->find("Text");
        return words ? words->get<pk::Text>() : nullptr;
    };
    replay.pauseWords = wire("Pause", "TogglePause");
    replay.viewWords = wire("View", "ToggleView");
}

// The park's replay: its copy of the car, and the bay's outline and the car's footprint at the
// win, drawn over the ground while it plays.
void buildParkReplay(const ReplayRigInfo& info, RunRecorder& recorder) {
    pk::SceneObject* bay = pk::Engine::current().findPath("ParkingArea");
    const ParkScore* score = bay ? bay->get<ParkScore>() : nullptr;
    if (!score) return;  // no bay to replay a park into
    auto& holder = pk::create("ParkReplay");
    auto& replay = holder.add<ParkReplay>();
    auto& copy = pk::create("ParkReplayCar");
    const CarModel& model = modelOf(DataManager::Instance ? DataManager::Instance->selectedcar : 0);
    const CarLooks looks = dressCar(copy, model);
    copy.setActive(false);
    replay.copy = copy;
    replay.copyWheels = looks.wheels;
    replay.winScreen = info.winScreen;
    replay.bay = bay;

    // Flat on the ground under the parking volume, a little above the level's own paint.
    const float ground = -bay->get<pk::BoxCollider>()->size.y * 0.5f + 0.05f;
    auto& outline = pk::create("ReplayBayOutline", bay);
    outline.transform().setLocalPosition(pk::Vec3(0.0f, ground, 0.0f));
    addVisual(outline, pk::MeshKind::BayLines, pk::Vec3(score->bayWidth, 0.02f, score->bayLength), "replayBay")
        .setCastsShadow(false);
    outline.setActive(false);
    replay.outline = outline;

    auto& footprint = pk::create("ReplayFootprint");
    auto& mark = pk::create("Mark", &footprint);
    addVisual(mark, pk::MeshKind::BayLines, pk::Vec3(model.width, 0.02f, model.length), "replayFootprint").setCastsShadow(false);
    footprint.setActive(false);
    replay.footprint = footprint;
    recorder.parkReplay = replay;
}

}  // namespace

void buildReplayRig(const ReplayRigInfo& info) {
    pk::BuildScope scope;
    const int level = pk::Engine::current().activeSceneIndex();
    auto& holder = pk::create("RunRecorder");
    auto& recorder = holder.add<RunRecorder>();
    recorder.levelSeconds = info.levelSeconds;
    if (const std::filesystem::path folder = ghostFolder(); !folder.empty()) {
        recorder.ghostFile = GhostFile::pathFor(folder, level);
        recorder.best = GhostFile::load(recorder.ghostFile);
        // A file moved over from another level would race the wrong course.
        if (recorder.best && recorder.best->level != level) {
            pk::Log::error("The ghost file " + recorder.ghostFile.string() + " holds level " +
                           std::to_string(recorder.best->level) + "; ignoring it");
            recorder.best.reset();
        }
    }
    const std::pair<pk::SceneObject*, const char*> labels[] = {{info.header, "BestTime"}, {info.winScreen, "Panel/BestTime"}};
    for (const auto& [holder, path] : labels)
        if (pk::SceneObject* best = holder ? holder->find(path) : nullptr) {
            pk::SceneObject* value = best->find("Value");
            recorder.bestTimeLabels.push_back({best, value ? value->get<pk::Text>() : nullptr});
        }

    // Both are made whatever their switches say, and follow them as they change.
    if (recorder.best) {
        auto& ghost = pk::create("GhostCar");
        const CarLooks looks = dressCar(ghost, modelOf(recorder.best->car));
        makeGhostly(ghost);
        auto& playback = ghost.add<GhostCar>();
        playback.poses = std::make_shared<const std::vector<CarPose>>(recorder.best->poses);
        playback.wheels = looks.wheels;
    }

    // Made whatever the switch says: it follows the switch while the level runs.
    if (info.winScreen) buildParkReplay(info, recorder);

    {
        auto& replayHolder = pk::create("FailureReplay");
        auto& replay = replayHolder.add<FailureReplay>();
        auto& copy = pk::create("ReplayCar");
        const CarLooks looks = dressCar(copy, modelOf(DataManager::Instance ? DataManager::Instance->selectedcar : 0));
        copy.setActive(false);
        replay.copy = copy;
        replay.copyWheels = looks.wheels;
        replay.loseScreen = info.loseScreen;
        if (info.loseScreen) replay.reasonLabel = info.loseScreen->find("ReplayReason");
        if (pk::SceneObject* controls = info.loseScreen ? info.loseScreen->find("ReplayControls") : nullptr)
            wireReplayControls(*controls, replay);
        recorder.failureReplay = replay;
    }
}

}  // namespace scenes

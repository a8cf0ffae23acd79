#include "scenes/ResultScreensRig.h"

#include "frontend/LoadingScreen.h"
#include "garage/CarTable.h"
#include "level/GameWin.h"
#include "level/TimerScript.h"
#include "level/UiManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ScreenBuilder.h"
#include "platform/ui/Text.h"
#include "scenes/GarageRig.h"
#include "scenes/ScreenFiles.h"

namespace scenes {

namespace {

// The offer of car `car` as its file lays it out, with that car's name, picture and price
// from the car table.
pk::Template offerOf(const pk::Template& offer, int car) {
    const CarSpec* entry = CarTable::game().car(car);
    if (!offer || !entry) return offer;
    return pk::Template{offer.name, [build = offer.build, entry = *entry](pk::SceneObject& root) {
                            build(root);
                            const std::pair<const char*, std::string> texts[] = {{"CarName", entry.name}, {"Price", entry.priceLabel()}};
                            for (const auto& [path, words] : texts)
                                if (pk::SceneObject* o = root.find(path))
                                    if (auto* text = o->get<pk::Text>()) text->setText(words);
                            if (pk::SceneObject* picture = root.find("Picture")) carPicture(*picture, entry, "Car", pk::Vec2(0.0f));
                        }};
}

}  // namespace

const std::vector<std::string>& loadingTargets() {
    // The loading panel's own file holds them, so the panel and the menu read one list.
    static const std::vector<std::string> targets = [] {
        std::vector<std::string> t;
        auto file = pk::ScreenFile::load(screenPath("LevelLoading"));
        if (const pk::Json* panel = file->top("LevelLoading"))
            for (const pk::Json& c : panel->value("components", pk::Json::array()))
                if (c.value("type", "") == "LoadingScreen" && c.contains("targets") && c["targets"].is_array())
                    for (const pk::Json& line : c["targets"]) t.push_back(line.is_string() ? line.get<std::string>() : "");
        t.resize(50);  // a damaged file still answers every build index with an empty line
        return t;
    }();
    return targets;
}

pk::Template loadingPanelTemplate() { return pk::ScreenBuilder::templateOf(screenPath("LevelLoading")); }

ResultScreens buildResultScreens(pk::SceneObject& canvas, const ResultScreensInfo& info) {
    pk::BuildScope scope;
    ResultScreens out;
    const pk::ScreenBuild screens = pk::ScreenBuilder::build(screenPath("ResultScreens"), &canvas);
    out.winScreen = screens.top("WinScreen");
    out.loseScreen = screens.top("LoseScreen");
    // Entry k is offered with k + 1 cars owned: the car it offers is car k + 1.
    if (GameWin* win = out.winScreen ? out.winScreen->get<GameWin>() : nullptr)
        for (std::size_t k = 0; k < win->CarToUnlocked.size(); ++k)
            win->CarToUnlocked[k] = offerOf(win->CarToUnlocked[k], static_cast<int>(k) + 1);
    auto& loading = pk::instantiate(loadingPanelTemplate(), &canvas);
    loading.setActive(false);
    out.loadingPanel = loading;

    // What the flow switches belongs to the control canvases, built from their own file.
    if (pk::SceneObject* holder = screens.top("UiManager"))
        if (auto* flow = holder->get<UiManager>()) {
            flow->turnControls = info.turnControls;
            flow->Steering = info.steering;
            flow->TurnButtons = info.turnButtons;
            flow->LevelLoading = out.loadingPanel;
            out.uiManager = flow;
        }
    return out;
}

pk::SceneObject& buildTimer(pk::SceneObject& canvas, float levelSeconds) {
    pk::BuildScope scope;
    const pk::ScreenBuild timer = pk::ScreenBuilder::build(screenPath("Timer"), &canvas);
    pk::SceneObject* holder = timer.top("TimerScript");
    if (!holder) holder = &pk::create("TimerScript");  // a damaged file: a countdown with nothing to show
    if (auto* script = holder->get<TimerScript>()) script->timeRemaining = levelSeconds;
    return *holder;
}

}  // namespace scenes

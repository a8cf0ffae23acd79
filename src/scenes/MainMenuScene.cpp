#include "scenes/MainMenuScene.h"

#include <string>
#include <utility>
#include <vector>

#include "controls/BackKey.h"
#include "frontend/CanvasAnim.h"
#include "frontend/UIController.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ScreenBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "garage/CarTable.h"
#include "scenes/GarageRig.h"
#include "scenes/LayoutPreview.h"
#include "scenes/LevelListRig.h"
#include "scenes/MenuDressing.h"
#include "scenes/MenuPanelsRig.h"
#include "scenes/ResultScreensRig.h"
#include "scenes/ScreenFiles.h"
#include "scenes/ServiceTemplates.h"
#include "scenes/SplashScene.h"
#include "scenes/Widgets.h"
#include "services/BeaconImplementation.h"

namespace scenes {

namespace {

// The component of type T at `path` under `root`; a part missing from its screen file is
// logged and left empty, and the menu runs without it.
template <class T>
pk::Ref<T> part(pk::SceneObject* root, const std::string& path) {
    pk::SceneObject* o = root ? (path.empty() ? root : root->find(path)) : nullptr;
    T* found = o ? o->get<T>() : nullptr;
    if (root && !found) pk::Log::error("MainMenu: " + root->name + "/" + path + " is missing or carries no " + T::kTypeName);
    return pk::Ref<T>(found);
}

void buildHeader(pk::SceneObject& canvas, UIController& menu) {
    pk::SceneObject* header = pk::ScreenBuilder::build(screenPath("MenuHeader"), &canvas).top("Header");
    menu.coins = part<pk::Text>(header, "Coins");
    menu.headerback = part<pk::Image>(header, "BackButton");
    menu.exitS = "exit_button";
    menu.BackS = "back_button";
    if (menu.headerback) menu.headerback->setSprite(menu.exitS);
    menu.HButton = header ? header->find("HomeButton") : nullptr;
}

// The front page's progress texts and the controls the mode pages do not carry.
void buildFrontPage(pk::SceneObject& body, UIController& menu) {
    pk::ScreenBuilder::build(screenPath("MenuButtons"), &body);
    menu.levels = part<pk::Text>(&body, "Levels");
    menu.SYlevels = part<pk::Text>(&body, "SYlevels");
    menu.PLlevels = part<pk::Text>(&body, "PLlevels");
}

void buildDailyReward(pk::SceneObject& canvas, UIController& menu) {
    pk::SceneObject* panel = pk::ScreenBuilder::build(screenPath("DailyReward"), &canvas).top("DailyRewardPannel");
    menu.DailyRewardPannel = panel;
    menu.rewardButton = panel ? panel->find("RewardButton") : nullptr;
}

void buildSettings(pk::SceneObject& canvas, UIController& menu) {
    pk::SceneObject* dialog = pk::ScreenBuilder::build(screenPath("Settings"), &canvas).top("SettingsDialog");
    menu.settingsDialog = dialog;
    if (pk::SceneObject* preview = dialog ? dialog->find("LayoutEditor/Preview") : nullptr) buildLayoutPreview(*preview);
    menu.soundOn = "sound_on";
    menu.soundOff = "sound_off";
    menu.musicOn = "music_on";
    menu.musicOff = "music_off";
    menu.sound = part<pk::Image>(dialog, "Sound");
    menu.music = part<pk::Image>(dialog, "Music");
    menu.SoundSlider = part<pk::Slider>(dialog, "SoundSlider");
    menu.MusicSlider = part<pk::Slider>(dialog, "MusicSlider");
    menu.LangDropDown = part<pk::Dropdown>(dialog, "LangDropDown");
    menu.SLHS = part<pk::Toggle>(dialog, "Controls/SLHS");
    menu.SRHS = part<pk::Toggle>(dialog, "Controls/SRHS");
    menu.BLHS = part<pk::Toggle>(dialog, "Controls/BLHS");
    menu.BRHS = part<pk::Toggle>(dialog, "Controls/BRHS");
}

void buildExitPanel(pk::SceneObject& canvas, UIController& menu) {
    menu.exitPannel = pk::ScreenBuilder::build(screenPath("ExitPanel"), &canvas).top("ExitPannel");
}

void buildNativeAdPanel(pk::SceneObject& parent, UIController& menu) {
    // Shown by the ads manager once an advert has arrived.
    pk::SceneObject* panel = pk::ScreenBuilder::build(screenPath("NativeAd"), &parent).top("AdNativePanel");
    menu.adNativePanel = panel;
    menu.adIcon = part<pk::RawImage>(panel, "Icon");
    menu.adChoices = part<pk::RawImage>(panel, "Choices");
    menu.adHeadline = part<pk::Text>(panel, "Headline");
    menu.adBody = part<pk::Text>(panel, "Body");
    menu.adCallToAction = part<pk::Text>(panel, "CallToAction");
    menu.adAdvertiser = part<pk::Text>(panel, "Advertiser");
}

// The back key answers as the control on top would: the open language list closes, a
// dialog's close or No (the daily reward takes the plain claim, as its offer is already spent
// once shown), else the header's back. It waits while a language is still to be picked on
// the first launch and while a level is loading.
void buildBackKey(pk::SceneObject& canvas, UIController& menu) {
    auto& key = pk::create("BackKey").add<BackKey>();
    key.lists.push_back(menu.LangDropDown);
    for (const char* path : {"ExitPannel/No", "SettingsDialog/ControlsView/Back", "SettingsDialog/Close",
                             "DailyRewardPannel/Claim", "Header/BackButton"})
        key.buttons.push_back(part<pk::Button>(&canvas, path));
    for (const char* path : {"LanguageSelection", "LevelLoading"}) {
        pk::SceneObject* o = canvas.find(path);
        if (!o) pk::Log::error(std::string("MainMenu: Canvas/") + path + " is missing; the back key does not wait for it");
        key.waits.push_back(pk::Ref<pk::SceneObject>(o));
    }
}

}  // namespace

void buildMainMenu(pk::Scene&) {
    pk::create("Beacon").add<BeaconImplementation>();
    buildMenuBackdrop();

    auto& canvas = pk::create("Canvas");
    auto& menuObject = pk::create("UIController");
    auto& menu = menuObject.add<UIController>();
    menu.adsManager = adsManagerTemplate();
    menu.dataManager = dataManagerTemplate();
    menu.SoundManager = soundManagerTemplate();

    GarageWiring garageWiring;
    garageWiring.menu = &menu;
    Garage garage = buildGarage(canvas, garageWiring);

    // Over the garage: the showroom's controls stay active while a level list is open.
    LevelLists lists = buildLevelLists(canvas, menu);
    menu.SY2levels = lists.main.pathProgress;
    menu.PL2levels = lists.practice.pathProgress;
    // Over the level lists and the garage's panels, which it leads back from.
    buildHeader(canvas, menu);

    MenuPanelsParts parts;
    parts.levelUI = lists.main.panel;
    parts.PLevels = lists.practice.panel;
    takeGarage(parts, garage);
    parts.header = canvas.find("Header");
    parts.cars = CarTable::game().count();
    MenuPanels panels = buildMenuPanels(canvas, parts);

    wirePanels(menu, panels);

    // The mode pages' play controls: parking lot (main path), shipyard (practice), city.
    const std::vector<std::pair<const char*, pk::Json>> pagePlay = {
        {"CarSelectionButton", false}, {"CarSelectionButton", true}, {"cityButton", pk::Json()}};
    for (std::size_t i = 0; i < panels.pagePlayButtons.size() && i < pagePlay.size(); ++i)
        if (panels.pagePlayButtons[i])
            panels.pagePlayButtons[i]->onClick.addBinding(pk::Ref<pk::Component>(&menu), pagePlay[i].first,
                                                          pagePlay[i].second);
    // The showroom's arrows turn the car on show through the canvas animation.
    if (panels.canvasScript) {
        const pk::Ref<pk::Component> canvasScript(panels.canvasScript.get());
        if (garage.nextButton)
            if (auto* b = garage.nextButton->get<pk::Button>()) b->onClick.addBinding(canvasScript, "NextCarAnim", true);
        if (garage.prevButton)
            if (auto* b = garage.prevButton->get<pk::Button>()) b->onClick.addBinding(canvasScript, "NextCarAnim", false);
    }

    if (menu.body) buildFrontPage(*menu.body, menu);
    // The advert panel belongs to the front page: it goes with it when the level lists or the
    // garage take the screen (it would cover their buttons), and the dialogs cover it.
    buildNativeAdPanel(menu.body ? *menu.body : canvas, menu);
    buildDailyReward(canvas, menu);
    buildSettings(canvas, menu);
    buildExitPanel(canvas, menu);

    auto& loading = pk::instantiate(loadingPanelTemplate(), &canvas);
    loading.setActive(false);
    menu.LevelLoading = loading;

    buildLocalization(canvas);
    buildBackKey(canvas, menu);
}

}  // namespace scenes

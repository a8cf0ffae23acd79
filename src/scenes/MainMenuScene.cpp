#include "scenes/MainMenuScene.h"

#include <string>
#include <utility>
#include <vector>

#include "frontend/CanvasAnim.h"
#include "frontend/UIController.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "garage/CarTable.h"
#include "scenes/GarageRig.h"
#include "scenes/LevelListRig.h"
#include "scenes/MenuDressing.h"
#include "scenes/MenuPanelsRig.h"
#include "scenes/ResultScreensRig.h"
#include "scenes/ServiceTemplates.h"
#include "scenes/SplashScene.h"
#include "scenes/Widgets.h"
#include "services/BeaconImplementation.h"

namespace scenes {

namespace {

// The lowest volume a slider can reach: -80 dB, the mixer's silence.
constexpr float kQuietestVolume = 0.0001f;

pk::SceneObject& button(pk::SceneObject& parent, const std::string& name, pk::Component& target,
                        const std::string& method, pk::Json arg = pk::Json()) {
    auto& o = pk::create(name, &parent);
    o.add<pk::Button>().onClick.addBinding(pk::Ref<pk::Component>(&target), method, std::move(arg));
    return o;
}

void buildHeader(pk::SceneObject& canvas, UIController& menu) {
    auto& header = pk::create("Header", &canvas);
    menu.coins = textChild(header, "Coins", "0");
    auto& back = button(header, "BackButton", menu, "exit");
    menu.headerback = back.add<pk::Image>();
    menu.exitS = "exit_button";
    menu.BackS = "back_button";
    menu.headerback->setSprite(menu.exitS);
    menu.HButton = button(header, "HomeButton", menu, "Home");
}

// The front page's progress texts and the controls the mode pages do not carry.
void buildFrontPage(pk::SceneObject& body, UIController& menu) {
    menu.levels = textChild(body, "Levels", "1");
    menu.SYlevels = textChild(body, "SYlevels", "1/30");
    menu.PLlevels = textChild(body, "PLlevels", "1/12");
    button(body, "RaceButton", menu, "playRace");
    localize(textChild(button(body, "PlayGame", menu, "PlayGame"), "Text", "PLAY"), "menu.play");
    localize(textChild(button(body, "LevelsButton", menu, "PlayButton"), "Text", "SELECT LEVEL"), "panel.levels");
    localize(textChild(button(body, "UnlockAllLevels", menu, "UnlockaLLLA"), "Text", "UNLOCK ALL LEVELS"),
             "menu.unlockAllLevels");
    localize(textChild(button(body, "UnlockAllCars", menu, "UnlockaLLcARA"), "Text", "UNLOCK ALL CARS"),
             "menu.unlockAllCars");
    localize(textChild(button(body, "SettingsButton", menu, "settings"), "Text", "SETTINGS"), "menu.settings");
}

void buildDailyReward(pk::SceneObject& canvas, UIController& menu) {
    auto& panel = pk::create("DailyRewardPannel", &canvas);
    localize(textChild(panel, "Title", "DAILY REWARD"), "daily.title");
    localize(textChild(button(panel, "Claim", menu, "DailyRewardClaim"), "Text", "CLAIM"), "daily.claim");
    auto& reward = button(panel, "RewardButton", menu, "DailyRewardAdClaim");
    localize(textChild(reward, "Text", "x2"), "daily.double");
    menu.DailyRewardPannel = panel;
    menu.rewardButton = reward;
    panel.setActive(false);
}

// A layout choice, captioned with its steering kind and the side of its steering control.
pk::Toggle& layoutToggle(pk::SceneObject& parent, const std::string& name, const std::string& kindKey,
                         const std::string& sideKey) {
    auto& toggle = pk::create(name, &parent).add<pk::Toggle>();
    localize(textChild(toggle.object(), "Kind", kindKey), kindKey);
    localize(textChild(toggle.object(), "Side", sideKey), sideKey);
    return toggle;
}

void buildSettings(pk::SceneObject& canvas, UIController& menu) {
    auto& dialog = pk::create("SettingsDialog", &canvas);
    menu.settingsDialog = dialog;
    localize(textChild(dialog, "Title", "SETTINGS"), "settings.title");
    menu.soundOn = "sound_on";
    menu.soundOff = "sound_off";
    menu.musicOn = "music_on";
    menu.musicOff = "music_off";
    auto& soundSwitch = button(dialog, "Sound", menu, "SoundBtn");
    menu.sound = soundSwitch.add<pk::Image>();
    localize(textChild(soundSwitch, "Text", "SOUND"), "settings.sound");
    auto& musicSwitch = button(dialog, "Music", menu, "MusicBtn");
    menu.music = musicSwitch.add<pk::Image>();
    localize(textChild(musicSwitch, "Text", "MUSIC"), "settings.music");

    auto& soundSlider = pk::create("SoundSlider", &dialog).add<pk::Slider>();
    soundSlider.setRange(kQuietestVolume, 1.0f);
    soundSlider.setValueWithoutNotify(1.0f);
    soundSlider.onValueChanged.addBinding(pk::Ref<pk::Component>(&menu), "SoundVolume");
    menu.SoundSlider = soundSlider;
    localize(textChild(soundSlider.object(), "Caption", "SOUND VOLUME"), "settings.soundVolume");
    auto& musicSlider = pk::create("MusicSlider", &dialog).add<pk::Slider>();
    musicSlider.setRange(0.0f, 1.0f);
    musicSlider.setValueWithoutNotify(1.0f);
    musicSlider.onValueChanged.addBinding(pk::Ref<pk::Component>(&menu), "MusicVolume");
    menu.MusicSlider = musicSlider;
    localize(textChild(musicSlider.object(), "Caption", "MUSIC VOLUME"), "settings.musicVolume");

    auto& language = pk::create("LangDropDown", &dialog).add<pk::Dropdown>();
    language.setOptions({"English", "Português"});
    language.onValueChanged.addBinding(pk::Ref<pk::Component>(&menu), "LanguageChange");
    menu.LangDropDown = language;
    localize(textChild(language.object(), "Caption", "LANGUAGE"), "settings.language");

    auto& layouts = pk::create("Controls", &dialog);
    localize(textChild(layouts, "Caption", "CONTROLS"), "settings.controls");
    pk::Toggle& slhs = layoutToggle(layouts, "SLHS", "settings.steeringWheel", "settings.left");
    pk::Toggle& srhs = layoutToggle(layouts, "SRHS", "settings.steeringWheel", "settings.right");
    pk::Toggle& blhs = layoutToggle(layouts, "BLHS", "settings.steeringButtons", "settings.left");
    pk::Toggle& brhs = layoutToggle(layouts, "BRHS", "settings.steeringButtons", "settings.right");
    menu.SLHS = slhs;
    menu.SRHS = srhs;
    menu.BLHS = blhs;
    menu.BRHS = brhs;
    // One layout at a time: switching one on switches the others off first, so the menu's
    // handler sees only the new choice.
    std::vector<pk::Ref<pk::Toggle>> group{slhs, srhs, blhs, brhs};
    for (pk::Toggle* t : {&slhs, &srhs, &blhs, &brhs}) {
        pk::Ref<pk::Toggle> self(t);
        t->onValueChanged.addListener([self, group](bool on) {
            if (!on) return;
            for (const auto& other : group)
                if (other && other != self) other->setIsOnWithoutNotify(false);
        });
        t->onValueChanged.addValueBinding(pk::Ref<pk::Component>(&menu), "ToggleButton");
    }

    localize(textChild(button(dialog, "Close", menu, "settingsOff"), "Text", "CLOSE"), "settings.close");
    dialog.setActive(false);
}

void buildExitPanel(pk::SceneObject& canvas, UIController& menu) {
    auto& panel = pk::create("ExitPannel", &canvas);
    localize(textChild(panel, "Question", "Do you want to quit?"), "exit.title");
    localize(textChild(button(panel, "Yes", menu, "ExitYes"), "Text", "YES"), "exit.yes");
    localize(textChild(button(panel, "No", menu, "ExitNo"), "Text", "NO"), "exit.no");
    menu.exitPannel = panel;
}

void buildNativeAdPanel(pk::SceneObject& canvas, UIController& menu) {
    auto& panel = pk::create("AdNativePanel", &canvas);
    menu.adNativePanel = panel;
    menu.adIcon = pk::create("Icon", &panel).add<pk::RawImage>();
    menu.adChoices = pk::create("Choices", &panel).add<pk::RawImage>();
    menu.adHeadline = textChild(panel, "Headline", "");
    menu.adBody = textChild(panel, "Body", "");
    menu.adCallToAction = textChild(panel, "CallToAction", "");
    menu.adAdvertiser = textChild(panel, "Advertiser", "");
    // Shown by the ads manager once an advert has arrived.
    panel.setActive(false);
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

    buildHeader(canvas, menu);

    LevelLists lists = buildLevelLists(canvas, menu);
    menu.SY2levels = lists.main.pathProgress;
    menu.PL2levels = lists.practice.pathProgress;

    GarageWiring garageWiring;
    garageWiring.menu = &menu;
    Garage garage = buildGarage(canvas, garageWiring);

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
    buildDailyReward(canvas, menu);
    buildSettings(canvas, menu);
    buildExitPanel(canvas, menu);
    buildNativeAdPanel(canvas, menu);

    auto& loading = pk::instantiate(loadingPanelTemplate(), &canvas);
    loading.setActive(false);
    menu.LevelLoading = loading;

    buildLocalization(canvas);
}

}  // namespace scenes

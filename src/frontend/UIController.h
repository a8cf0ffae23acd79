#pragma once
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Template.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

// The main menu's controller: makes the long-lived services, restores the menu from the
// stored settings, keeps the header up to date, steps between the panels through the canvas
// animator, launches levels and the city, and runs the daily reward and the settings dialog.
class UIController : public pk::Component {
    PK_COMPONENT(UIController)
public:
    static inline pk::Ref<UIController> Instance;

    std::string BackS;
    std::string exitS;
    pk::Ref<pk::Image> headerback;
    pk::Ref<pk::Text> coins;
    pk::Ref<pk::Text> levels;
    pk::Ref<pk::Text> PLlevels;
    pk::Ref<pk::Text> PL2levels;
    pk::Ref<pk::Text> SYlevels;
    pk::Ref<pk::Text> SY2levels;
    pk::Ref<pk::Animator> canvasAnim;
    pk::Ref<pk::Animator> HeaderAnim;
    pk::Ref<pk::SceneObject> levelUI;
    pk::Ref<pk::SceneObject> body;
    pk::Ref<pk::SceneObject> CarUi;
    pk::Ref<pk::SceneObject> showRoom;
    pk::Ref<pk::SceneObject> ShowroomUI;
    pk::Ref<pk::SceneObject> LevelLoading;
    pk::Ref<pk::SceneObject> PLevels;
    pk::Ref<pk::SceneObject> HButton;
    pk::Ref<pk::SceneObject> carsList;
    std::vector<pk::Ref<pk::AudioSource>> audios;
    std::string musicOn;
    std::string soundOn;
    std::string musicOff;
    std::string soundOff;
    pk::Ref<pk::Image> sound;
    pk::Ref<pk::Image> music;
    pk::Ref<pk::Slider> MusicSlider;
    pk::Ref<pk::Slider> SoundSlider;
    pk::Template adsManager;
    pk::Template dataManager;
    pk::Template SoundManager;
    pk::Ref<pk::SceneObject> settingsDialog;
    int levelGo = 0;
    pk::Ref<pk::Dropdown> LangDropDown;
    pk::Ref<pk::SceneObject> exitPannel;
    pk::Ref<pk::SceneObject> DailyRewardPannel;
    pk::Ref<pk::SceneObject> rewardButton;
    bool dailyreward = false;
    pk::Ref<pk::SceneObject> adNativePanel;
    pk::Ref<pk::RawImage> adIcon;
    pk::Ref<pk::RawImage> adChoices;
    pk::Ref<pk::Text> adHeadline;
    pk::Ref<pk::Text> adBody;
    pk::Ref<pk::Text> adCallToAction;
    pk::Ref<pk::Text> adAdvertiser;
    pk::Ref<pk::Animator> OnBoardingAnim;
    bool onboarding = false;
    pk::Ref<pk::Toggle> SRHS;
    pk::Ref<pk::Toggle> SLHS;
    pk::Ref<pk::Toggle> BRHS;
    pk::Ref<pk::Toggle> BLHS;

    void awake() override;
    void start() override;
    void update() override;

    // The services' part of the creation steps: whichever is missing, in this order.
    void makeMissingServices();

    // Level launching and scene changes.
    void PlayGame();
    void LoadLevel(int i);
    void PlayCity();
    void playRace();
    void Home();

    // Panel navigation.
    void PlayButton();
    void showLevelUi();
    void showPracLevelUi();
    void CarSelectionButton(bool practice);
    void CarSelectionMenu(bool practice);
    void cityButton();
    void backFromCarSelection();
    void EntershowRoom();
    void NextButtonShowLevelUI();
    void exit();
    void ExitYes();
    void ExitNo();
    void UnlockaLLLA();
    void UnlockaLLcARA();

    // Daily and hourly rewards.
    void SaveTime();
    void DailyRewardClaim();
    void DailyRewardAdClaim();
    void SaveTimeHourly();

    // Settings dialog.
    void settings();
    void settingsOff();
    void SoundBtn();
    void MusicBtn();
    void SoundVolume();
    void MusicVolume();
    void LanguageChange();
    void ToggleButton(pk::Toggle* T);
    void ChkHandelingControls();

    // Reached from tests and the scene data (animation events) only.
    bool runDailyCheck() { return CheckIfDailyRewarded(); }
    void runHourlyCheck() { CheckHourlyReward(); }

    // The lowest level written to the vehicle-sound mixer: a slider at 0 would give minus
    // infinity.
    static constexpr float kQuietestDecibels = -80.0f;
    // Build index of the fixed scene `playRace` loads.
    static constexpr int kRaceScene = 30;
    // A return marker that reopens no level list.
    static constexpr int kNoListMarker = 48;
    // Loading text entry of the city.
    static constexpr int kCityTargets = 49;
    static constexpr double kLaunchWaitSeconds = 2.0;

    static void reflect(pk::Reflector<UIController>& r);

private:
    bool CheckIfDailyRewarded();
    void CheckHourlyReward();
    void muscistart();
    // The toggles' value-changed binding; the toggle's state is not read.
    void toggleChanged(bool) { ToggleButton(nullptr); }

    pk::Routine wait();
    pk::Routine wait2();
    pk::Routine wait3();
    pk::Routine LoadAsyncOperation();
    pk::Routine LoadAsyncOperation2();
    pk::Routine LoadAsyncOperation3();

    void showLoading(int targets);
    void setMuted(std::size_t source, bool muted);
    void setVolume(std::size_t source, float volume);
    void storeLayout(int hanTog);
};

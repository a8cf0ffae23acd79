/*
 * Runs the main menu: its pages, level launches, rewards and settings dialog. awake publishes
 * Instance and creates missing services, start restores the dialog and reopens a page that
 * DataManager's fields ask for, and update refreshes what can change at any moment. Many page
 * changes only fire a canvas trigger, whose animation then calls CanvasAnim to switch the panels.
 * A level launch shows the loading panel, waits, and loads the scene in a second routine. Choices
 * are written to the settings store first, and updateVariables is called on DataManager
 * afterwards.
 */
#include "frontend/UIController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/AudioManager.h"
#include "core/Coins.h"
#include "core/DataManager.h"
#include "frontend/LoadingScreen.h"
#include "frontend/LocalizationScript.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Names.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Time.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/Button.h"
#include "services/AdsManager.h"

namespace {
// Positions in `audios`, the list start() takes from the sound player. setMuted and setVolume
// ignore a position the list does not reach, so they can be called while it is empty.
constexpr std::size_t kMusic = 0;
constexpr std::size_t kEffects = 1;
constexpr std::size_t kInterface = 2;
constexpr std::int64_t kTicksPerHour = 3600 * pk::kTicksPerSecond;

void fire(const pk::Ref<pk::Animator>& anim, const char* trigger) {
    if (anim) anim->setTrigger(trigger);
}
// An unassigned panel counts as hidden, so exit() simply passes over it.
bool isShown(const pk::Ref<pk::SceneObject>& object) { return object && object->activeSelf(); }
void click() {
    if (AudioManager::Instance) AudioManager::Instance->ButtonClick();
}
void setSprite(const pk::Ref<pk::Image>& image, const std::string& sprite) {
    if (image) image->setSprite(sprite);
}

// Elapsed local ticks since a stored stamp; a stamp that is not a 64-bit number yields
// nothing (the caller renews it).
std::optional<std::int64_t> ticksSinceStamp(const char* key) {
    const std::string text = pk::settings().getString(key);
    const std::optional<pk::DateTime> stored = pk::fromStampText(text);
    if (!stored) {
        pk::Log::error(std::string("UIController: stored \"") + key + "\" is not a time stamp (\"" + text +
                       "\"); renewing it without a reward");
        return std::nullopt;
    }
    // Negative when the clock has been set back since the stamp was stored.
    return pk::Clock::now().ticks - stored->ticks;
}
}  // namespace

// --- creation and start ----------------------------------------------------------------------

void UIController::awake() {
    onboarding = false;
    pk::setActive(exitPannel, false);
    pk::Time::setTimeScale(1.0);
    // Before the services: a progress store made on the first launch switches on the guide here.
    Instance = this;
    makeMissingServices();
}

// Each service is created only while it has no instance, so coming back to the menu does not add a
// second one.
void UIController::makeMissingServices() {
    if (!AdsManager::Instance) pk::instantiate(adsManager);
    if (!DataManager::Instance) pk::instantiate(dataManager);
    if (!AudioManager::Instance) pk::instantiate(SoundManager);
}

void UIController::start() {
    pk::setActive(DailyRewardPannel, false);

    auto& store = pk::settings();
    // Restoring the dialog's face only; the stored values are already in force.
    if (SoundSlider) SoundSlider->setValueWithoutNotify(store.getFloat("sVol"));
    if (MusicSlider) MusicSlider->setValueWithoutNotify(store.getFloat("mVol"));
    // Only "pt" moves the dropdown, to entry 1; with any other stored language it keeps the entry
    // it has.
    if (LangDropDown && store.getString("Language") == "pt") LangDropDown->setValueWithoutNotify(1);

    if (AudioManager::Instance) {
        AudioManager::Instance->soundchange();
        // Has to be filled before muscistart below, which mutes the sources through this list.
        audios = AudioManager::Instance->audios;
    } else {
        pk::Log::error("UIController: no sound player at menu start; the switches have no sources");
    }
    muscistart();

    if (DataManager::Instance) {
        DataManager& data = *DataManager::Instance;
        ChkHandelingControls();
        data.city = false;
        const int M = data.Maximumlevels;
        const std::string main = std::to_string(data.hieghestUnlockedLevel) + "/" + std::to_string(M);
        const std::string practice = std::to_string(data.practiceLevels) + "/" +
                                     std::to_string(data.practiceLevelCount());
        if (levels) levels->setText(std::to_string(data.hieghestUnlockedLevel));
        if (SYlevels) SYlevels->setText(main);
        if (SY2levels) SY2levels->setText(main);
        if (PLlevels) PLlevels->setText(practice);
        if (PL2levels) PL2levels->setText(practice);
        // The flag is left set here on purpose: CanvasAnim::CarsList reads it to go on to the car
        // selection and clears it then.
        if (data.BackForCarBuy) CarSelectionButton(data.practice);
        // The marker becomes 0 before the next test, so it opens no level list.
        if (data.levelnumber == kNoListMarker) data.levelnumber = 0;
        if (data.levelnumber >= 1) {
            // Used up before the list opens. Left at 1 or more, it would make
            // CanvasAnim::CarSelectionMenu open the level list again on the next visit.
            data.levelnumber = 0;
            if (data.practice)
                showPracLevelUi();
            else
                showLevelUi();
        }
    }

    // A due reward renews its stamp inside this call, so the answer is true once per grant; a
    // second call straight after would return false.
    if (CheckIfDailyRewarded()) pk::setActive(DailyRewardPannel, true);

    if (!onboarding && OnBoardingAnim) OnBoardingAnim->setEnabled(false);
}

void UIController::update() {
    if (onboarding && pk::Input::pointerHeld()) fire(OnBoardingAnim, "PlayBtn");
    // The button is hidden on the body page and shown on the others. The header image follows the
    // same test and so matches what exit() does: ask to quit on the body page, step back
    // elsewhere.
    if (HButton) HButton->setActive(!isShown(body));
    // Read afresh each frame, so a change to the count shows up without anyone having to tell the
    // menu.
    if (coins && DataManager::Instance) coins->setText(std::to_string(DataManager::Instance->coinsCount));
    // Polled as well, because an ad can finish loading or be used up while the panel is open.
    if (rewardButton)
        if (auto* button = rewardButton->get<pk::Button>())
            button->setInteractable(AdsManager::Instance && AdsManager::Instance->IsRewardedLoaded());
    if (AdsManager::Instance && AdsManager::Instance->nativeAdLoaded) AdsManager::Instance->NativeAdLoaded();
    setSprite(headerback, isShown(body) ? exitS : BackS);
}

// --- level launching -------------------------------------------------------------------------

void UIController::showLoading(int targets) {
    pk::setActive(LevelLoading, true);
    // Neither a missing panel nor one without a LoadingScreen stops the launch: the callers start
    // their wait in any case.
    if (!LevelLoading) return;
    if (auto* loading = LevelLoading->get<LoadingScreen>())
        loading->assignTargets(targets);
    else
        pk::Log::error("UIController: the loading panel has no LoadingScreen");
}

// The panel gets the main path's highest level as its target entry; on the practice path
// LoadingScreen shows its fixed line instead. Which scene to load is decided only after the wait,
// in LoadAsyncOperation.
void UIController::PlayGame() {
    if (!DataManager::Instance) {
        pk::Log::error("UIController: PlayGame without a progress store; nothing to launch");
        return;
    }
    click();
    showLoading(DataManager::Instance->hieghestUnlockedLevel);
    startRoutine("wait", wait());
}

void UIController::LoadLevel(int i) {
    if (AudioManager::Instance) AudioManager::Instance->PlayUIAudio(AudioManager::Instance->cargo);
    showLoading(i);
    // Carries the number over the wait to LoadAsyncOperation2. The same value picks the target
    // text and serves as the scene index.
    levelGo = i;
    startRoutine("wait2", wait2());
}

void UIController::PlayCity() {
    showLoading(kCityTargets);
    startRoutine("wait3", wait3());
}

void UIController::playRace() { pk::Engine::current().loadScene(kRaceScene); }

// Going home reloads whichever scene is active, so its objects go through awake and start again.
void UIController::Home() {
    pk::Engine& engine = pk::Engine::current();
    engine.loadScene(engine.activeSceneIndex());
}

pk::Routine UIController::wait() {
    // The pause gives the loading panel time to be seen before the load begins. The load is a
    // routine of its own, so this one ends as soon as it has started it.
    co_await pk::seconds(kLaunchWaitSeconds);
    startRoutine("LoadAsyncOperation", LoadAsyncOperation());
}

pk::Routine UIController::wait2() {
    co_await pk::seconds(kLaunchWaitSeconds);
    startRoutine("LoadAsyncOperation2", LoadAsyncOperation2());
}

pk::Routine UIController::wait3() {
    co_await pk::seconds(kLaunchWaitSeconds);
    startRoutine("LoadAsyncOperation3", LoadAsyncOperation3());
}

pk::Routine UIController::LoadAsyncOperation() {
    // PlayGame made the same test, but the wait has passed since then and the store may have gone.
    if (!DataManager::Instance) {
        pk::Log::error("UIController: the progress store is gone; the level launch is dropped");
        co_return;
    }
    const DataManager& data = *DataManager::Instance;
    // Twelve unlocked practice levels fall back to the main path's level.
    const int target = data.practice && data.practiceLevels != 12 ? data.Maximumlevels + data.practiceLevels + 1
                                                                   : data.hieghestUnlockedLevel;
    // Practice scenes follow the main ones: with 50 main levels, practice count 3 loads scene 50 +
    // 3 + 1 = 54, while main level 7 loads scene 7. The loop below keeps the routine, and its hold
    // on the load, alive until progress reaches 1; a null load ends it at once.
    std::shared_ptr<pk::AsyncLoad> load = pk::Engine::current().loadSceneAsync(target);
    while (load && load->progress < 1.0f) co_await pk::endOfFrame();
}

pk::Routine UIController::LoadAsyncOperation2() {
    std::shared_ptr<pk::AsyncLoad> load = pk::Engine::current().loadSceneAsync(levelGo);
    while (load && load->progress < 1.0f) co_await pk::endOfFrame();
}

pk::Routine UIController::LoadAsyncOperation3() {
    std::shared_ptr<pk::AsyncLoad> load = pk::Engine::current().loadSceneAsync("Mycity");
    while (load && load->progress < 1.0f) co_await pk::endOfFrame();
}

// --- panels ----------------------------------------------------------------------------------

void UIController::PlayButton() {
    click();
    showLevelUi();
}

void UIController::showLevelUi() {
    if (DataManager::Instance && DataManager::Instance->practice) {
        DataManager& data = *DataManager::Instance;
        data.practice = false;
        // The practice path lets any car be driven; back on the main path, the last unlocked one.
        pk::settings().setInt("SC", data.unlockedcars - 1);
        // "SC" counts cars from 0, so 3 unlocked cars store 2. The update comes after both
        // changes, the cleared practice flag and the stored car.
        data.updateVariables();
    }
    click();
    fire(canvasAnim, "Level");
}

void UIController::showPracLevelUi() {
    click();
    fire(canvasAnim, "Plevels");
    // Needed by the time the list appears: LevelMenu::Build reads this flag to choose between the
    // practice counts and the main ones.
    if (DataManager::Instance) DataManager::Instance->practice = true;
}

void UIController::CarSelectionButton(bool practice) {
    if (onboarding) fire(OnBoardingAnim, "TapOnCar");
    if (DataManager::Instance) DataManager::Instance->practice = practice;
    fire(canvasAnim, "CarsList");
    CarSelectionMenu(practice);
}

void UIController::CarSelectionMenu(bool practice) {
    click();
    if (DataManager::Instance) DataManager::Instance->practice = practice;
}

void UIController::cityButton() {
    // Makes NextButtonShowLevelUI launch the city instead of opening a level list. The flag lasts
    // until exit() leaves the car list or the menu starts again.
    if (DataManager::Instance) DataManager::Instance->city = true;
    fire(canvasAnim, "CarsList");
    CarSelectionMenu(false);
}

// Hides five panels, the body among them, but neither carsList nor CarUi. A caller that wants the
// body visible must show it after this call.
void UIController::backFromCarSelection() {
    pk::setActive(body, false);
    pk::setActive(ShowroomUI, false);
    pk::setActive(showRoom, false);
    pk::setActive(levelUI, false);
    pk::setActive(PLevels, false);
}

void UIController::EntershowRoom() { pk::setActive(ShowroomUI, false); }

void UIController::NextButtonShowLevelUI() {
    // The city comes before either level list: it launches at once, and "OnB" is not written on
    // that way out.
    if (DataManager::Instance && DataManager::Instance->city) {
        PlayCity();
        return;
    }
    pk::settings().setInt("OnB", 1);
    if (DataManager::Instance && DataManager::Instance->practice)
        showPracLevelUi();
    else
        showLevelUi();
}

// One back handler for every page: the first visible panel in this order decides the step, so the
// order matters when several are active. The body asks to quit, the car list returns to the body,
// the showroom and the level lists return to the car menu, and CarUi returns to the car list.
void UIController::exit() {
    if (AudioManager::Instance) AudioManager::Instance->PlayUIAudio(AudioManager::Instance->backButtonSound);
    if (isShown(body)) {
        if (DataManager::Instance)
            DataManager::Instance->SendAnalyticsReport("Game Exit", 0, pk::analytics::kEventAppOpen);
        pk::setActive(exitPannel, true);
    } else if (isShown(carsList)) {
        backFromCarSelection();
        pk::setActive(carsList, false);
        // Shown only now, since backFromCarSelection has just hidden it along with the others.
        pk::setActive(body, true);
        // Leaving the car list drops a city choice; otherwise the next car picked for a normal
        // level would launch the city.
        if (DataManager::Instance) DataManager::Instance->city = false;
        fire(canvasAnim, "Body");
    } else if (isShown(showRoom)) {
        pk::setActive(showRoom, false);
        fire(canvasAnim, "BTCarMenu");
    } else if (isShown(CarUi)) {
        backFromCarSelection();
        fire(canvasAnim, "CarsList");
    } else if (isShown(levelUI) || isShown(PLevels)) {
        backFromCarSelection();
        fire(canvasAnim, "BTCarMenu");
        // Passes in the flag's present value, so the path stays as it was and the call only adds
        // the click.
        CarSelectionMenu(DataManager::Instance && DataManager::Instance->practice);
    } else {
        // Reached when no panel tested above is visible, for example while only ShowroomUI is; the
        // car menu is brought back.
        pk::setActive(CarUi, true);
        pk::setActive(ShowroomUI, false);
        pk::setActive(showRoom, false);
        fire(canvasAnim, "CarSelection");
    }
}

void UIController::ExitYes() { pk::Application::quit(); }

void UIController::ExitNo() { pk::setActive(exitPannel, false); }

void UIController::UnlockaLLLA() {
    if (!DataManager::Instance) {
        pk::Log::error("UIController: UnlockaLLLA without a progress store");
        return;
    }
    DataManager& data = *DataManager::Instance;
    // Both paths' counts are written before the single updateVariables call, so that one call
    // covers the pair.
    pk::settings().setInt("HL", data.Maximumlevels);
    pk::settings().setInt("PL", data.practiceLevelCount());
    data.updateVariables();
}

void UIController::UnlockaLLcARA() {
    if (!DataManager::Instance) {
        pk::Log::error("UIController: UnlockaLLcARA without a progress store");
        return;
    }
    pk::settings().setInt("UnlC", DataManager::Instance->totalCars);
}

// --- daily and hourly rewards ----------------------------------------------------------------

bool UIController::CheckIfDailyRewarded() {
    const std::optional<std::int64_t> elapsed = ticksSinceStamp("sysString");
    // An unreadable stamp is replaced by the current time and pays nothing, so the first reward
    // after it is a full day away.
    if (!elapsed) {
        SaveTime();
        return false;
    }
    // Whole days, truncated towards zero: a clock set back gives zero or less.
    if (*elapsed / pk::kTicksPerDay >= 1) {
        // The stamp moves to the present, not on by one day: 23 hours give 0 days and no reward,
        // while 75 hours give 3 days but still a single reward.
        SaveTime();
        return true;
    }
    // The stamp is kept when nothing is due, so the hours already gone still count at the next
    // check.
    return false;
}

void UIController::SaveTime() { pk::settings().setString("sysString", pk::toStampText(pk::Clock::now())); }

void UIController::DailyRewardClaim() {
    // The 10 coins go to the stored count, while update() displays DataManager's coinsCount; that
    // is why updateVariables follows the write.
    pk::settings().setInt("Coins", coinsPlus(pk::settings().getInt("Coins"), 10));
    if (DataManager::Instance) DataManager::Instance->updateVariables();
    pk::setActive(DailyRewardPannel, false);
    if (AudioManager::Instance) AudioManager::Instance->PlayAudio(AudioManager::Instance->Win);
    fire(HeaderAnim, "rewarded");
}

void UIController::DailyRewardAdClaim() {
    if (!AdsManager::Instance || !AdsManager::Instance->IsRewardedLoaded()) {
        // The plain claim stays available.
        pk::setActive(rewardButton, false);
        return;
    }
    // Raised before the ad is shown, so it is in place however soon the ad reports back. No coins
    // are added in this method.
    dailyreward = true;
    pk::setActive(DailyRewardPannel, false);
    AdsManager::Instance->ShowRewardAd();
}

// Renews the stamp once the hours, counted within a day, reach 4: after 5 hours the result is 5
// and it is renewed, after 26 hours it is 2 and the stamp stays. Nothing is paid out here.
void UIController::CheckHourlyReward() {
    const std::optional<std::int64_t> elapsed = ticksSinceStamp("sysStringHourly");
    if (!elapsed) {
        SaveTimeHourly();
        return;
    }
    // The hours beyond whole days.
    if ((*elapsed / kTicksPerHour) % 24 >= 4) SaveTimeHourly();
}

void UIController::SaveTimeHourly() {
    pk::settings().setString("sysStringHourly", pk::toStampText(pk::Clock::now()));
}

// --- settings dialog -------------------------------------------------------------------------

void UIController::settings() {
    pk::setActive(settingsDialog, true);
    // The first launch's language is picked after the menu started: the dropdown shows the
    // stored choice, not the one the start read.
    if (LangDropDown) LangDropDown->setValueWithoutNotify(pk::settings().getString("Language") == "pt" ? 1 : 0);
}

void UIController::settingsOff() { pk::setActive(settingsDialog, false); }

void UIController::setMuted(std::size_t source, bool muted) {
    if (source < audios.size() && audios[source]) audios[source]->mute = muted;
}

void UIController::setVolume(std::size_t source, float volume) {
    if (source < audios.size() && audios[source]) audios[source]->setVolume(volume);
}

void UIController::muscistart() {
    if (!DataManager::Instance) {
        pk::Log::error("UIController: no progress store at menu start; the switches keep their faces");
        return;
    }
    const DataManager& data = *DataManager::Instance;
    // Only 1 means on; any other number mutes the source and shows the off image. The sound switch
    // below follows the same rule.
    const bool musicIsOn = data.music == 1;
    setMuted(kMusic, !musicIsOn);
    setSprite(music, musicIsOn ? musicOn : musicOff);
    const bool soundIsOn = data.sound == 1;
    setMuted(kEffects, !soundIsOn);
    setSprite(sound, soundIsOn ? soundOn : soundOff);
}

void UIController::SoundBtn() {
    if (!DataManager::Instance) {
        pk::Log::error("UIController: SoundBtn without a progress store");
        return;
    }
    // The old state comes from DataManager while the new one goes to the settings. updateVariables
    // therefore has to run last: with a stale field, the next press would repeat this switch
    // instead of reversing it.
    const bool turnOff = DataManager::Instance->sound == 1;
    pk::settings().setInt("Sound", turnOff ? 0 : 1);
    // The one switch covers both the effects and the interface sounds; MusicBtn leaves these two
    // alone.
    setMuted(kEffects, turnOff);
    setMuted(kInterface, turnOff);
    setSprite(sound, turnOff ? soundOff : soundOn);
    DataManager::Instance->updateVariables();
}

void UIController::MusicBtn() {
    if (!DataManager::Instance) {
        pk::Log::error("UIController: MusicBtn without a progress store");
        return;
    }
    // Works in the same order as SoundBtn, for the music source only.
    const bool turnOff = DataManager::Instance->music == 1;
    pk::settings().setInt("Music", turnOff ? 0 : 1);
    setMuted(kMusic, turnOff);
    setSprite(music, turnOff ? musicOff : musicOn);
    DataManager::Instance->updateVariables();
}

void UIController::SoundVolume() {
    if (!SoundSlider) return;
    const float v = SoundSlider->value();
    setVolume(kEffects, v);
    setVolume(kInterface, v);
    // The sources take the slider's value as it is, but the mixer parameter is in decibels. Before
    // the floor is applied, 1 gives 0 dB, 0.5 about -6 dB and 0.1 gives -20 dB.
    if (AudioManager::Instance && AudioManager::Instance->Kestrel_Audio) {
        // A slider at 0 would ask for minus infinity; the mixer's silence is the floor.
        const float decibels = v > 0.0f ? std::max(20.0f * std::log10(v), kQuietestDecibels) : kQuietestDecibels;
        AudioManager::Instance->Kestrel_Audio->setFloat("KestrelVolume", decibels);
    }
    // Stored even when there is no sound player, so start() can put the slider back where the
    // player left it.
    pk::settings().setFloat("sVol", v);
}

void UIController::MusicVolume() {
    if (!MusicSlider) return;
    const float v = MusicSlider->value();
    setVolume(kMusic, v);
    pk::settings().setFloat("mVol", v);
}

void UIController::LanguageChange() {
    if (!LangDropDown) return;
    const int entry = LangDropDown->value();
    // Entry 0 is English and 1 is Portuguese; any other entry changes neither the language nor the
    // stored choice.
    if (entry != 0 && entry != 1) return;
    const bool portuguese = entry == 1;
    if (LocalizationScript::Instance) {
        const LocalizationScript& script = *LocalizationScript::Instance;
        pk::loc::LocalizationSettings::current().setSelectedLocale(portuguese ? script.portugese : script.english);
    } else {
        // The choice is still kept: the language script applies it at the next game start.
        pk::Log::error("UIController: no language script to switch the language with; stored only");
    }
    // LocalizationScript looks for these codes at the next start, and the dropdown is restored by
    // comparing with "pt" exactly, so the spellings must stay the same in all these places.
    pk::settings().setString("Language", portuguese ? "pt" : "en");
}

void UIController::storeLayout(int hanTog) {
    // The two tables are read side by side: layout 2 stores "RHS" with "BC". hanTog is used as an
    // index without a check, so a caller must pass 0 to 3, as the loop in ToggleButton does.
    static constexpr const char* kHC[] = {"RHS", "LHS", "RHS", "LHS"};
    static constexpr const char* kBSC[] = {"SC", "SC", "BC", "BC"};
    auto& store = pk::settings();
    store.setString("HC", kHC[hanTog]);
    store.setString("BSC", kBSC[hanTog]);
    store.setInt("HanTog", hanTog);
}

void UIController::ToggleButton(pk::Toggle*) {
    // A toggle's position here is the number that gets stored, so the order must match the tables
    // in storeLayout and byLayout in ChkHandelingControls.
    const pk::Ref<pk::Toggle>* order[] = {&SLHS, &SRHS, &BLHS, &BRHS};
    for (int i = 0; i < 4; ++i) {
        // The toggles' own states decide, not the argument. The first one that is on wins, and
        // with none on the stored layout stays as it was.
        if (*order[i] && (*order[i])->isOn()) {
            storeLayout(i);
            break;
        }
    }
    if (DataManager::Instance) DataManager::Instance->updateVariables();
}

void UIController::ChkHandelingControls() {
    if (!DataManager::Instance) {
        pk::Log::error("UIController: ChkHandelingControls without a progress store");
        return;
    }
    DataManager& data = *DataManager::Instance;
    auto& store = pk::settings();
    // Without a stored number, one is derived from the controls text: "LHS" gives 1 and "RHS"
    // gives 0. Text with neither leaves the key absent, and a number already stored is not
    // overwritten.
    if (!store.hasKey("HanTog")) {
        if (pk::contains(data.handelingControls, "LHS"))
            store.setInt("HanTog", 1);
        else if (pk::contains(data.handelingControls, "RHS"))
            store.setInt("HanTog", 0);
    }
    // Must follow the write above, because the number used below is DataManager's HanTog and not
    // the stored setting.
    data.updateVariables();
    const pk::Ref<pk::Toggle>* byLayout[] = {&SLHS, &SRHS, &BLHS, &BRHS};
    // Any other number would index past the four entries, so it selects no toggle and leaves the
    // dialog as it is.
    if (data.HanTog >= 0 && data.HanTog <= 3) {
        if (const pk::Ref<pk::Toggle>& toggle = *byLayout[data.HanTog])
            toggle->setIsOn(true);
    }
}

// A registered name need not lead to the method of the same name: "CheckHourlyReward" runs
// runHourlyCheck and "ToggleButton" runs toggleChanged. A change meant for callers that go by name
// has to take those two into account.
void UIController::reflect(pk::Reflector<UIController>& r) {
    r.field("onboarding", &UIController::onboarding)
        .field("exitPannel", &UIController::exitPannel)
        .field("dailyreward", &UIController::dailyreward)
        .field("levelGo", &UIController::levelGo)
        .field("DailyRewardPannel", &UIController::DailyRewardPannel)
        .field("rewardButton", &UIController::rewardButton)
        .field("settingsDialog", &UIController::settingsDialog)
        .field("body", &UIController::body)
        .field("carsList", &UIController::carsList)
        .field("LevelLoading", &UIController::LevelLoading)
        .method("PlayGame", &UIController::PlayGame)
        .method("LoadLevel", &UIController::LoadLevel)
        .method("PlayCity", &UIController::PlayCity)
        .method("playRace", &UIController::playRace)
        .method("Home", &UIController::Home)
        .method("PlayButton", &UIController::PlayButton)
        .method("showLevelUi", &UIController::showLevelUi)
        .method("showPracLevelUi", &UIController::showPracLevelUi)
        .method("CarSelectionButton", &UIController::CarSelectionButton)
        .method("CarSelectionMenu", &UIController::CarSelectionMenu)
        .method("cityButton", &UIController::cityButton)
        .method("backFromCarSelection", &UIController::backFromCarSelection)
        .method("EntershowRoom", &UIController::EntershowRoom)
        .method("NextButtonShowLevelUI", &UIController::NextButtonShowLevelUI)
        .method("exit", &UIController::exit)
        .method("ExitYes", &UIController::ExitYes)
        .method("ExitNo", &UIController::ExitNo)
        .method("UnlockaLLLA", &UIController::UnlockaLLLA)
        .method("UnlockaLLcARA", &UIController::UnlockaLLcARA)
        .method("SaveTime", &UIController::SaveTime)
        .method("DailyRewardClaim", &UIController::DailyRewardClaim)
        .method("DailyRewardAdClaim", &UIController::DailyRewardAdClaim)
        .method("SaveTimeHourly", &UIController::SaveTimeHourly)
        .method("CheckHourlyReward", &UIController::runHourlyCheck)
        .method("settings", &UIController::settings)
        .method("settingsOff", &UIController::settingsOff)
        .method("SoundBtn", &UIController::SoundBtn)
        .method("MusicBtn", &UIController::MusicBtn)
        .method("SoundVolume", &UIController::SoundVolume)
        .method("MusicVolume", &UIController::MusicVolume)
        .method("LanguageChange", &UIController::LanguageChange)
        .method("ToggleButton", &UIController::toggleChanged)
        .method("ChkHandelingControls", &UIController::ChkHandelingControls);
}

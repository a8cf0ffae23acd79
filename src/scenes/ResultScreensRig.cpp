#include "scenes/ResultScreensRig.h"

#include "core/DataManager.h"
#include "frontend/LoadingScreen.h"
#include "level/GameLose.h"
#include "level/GameWin.h"
#include "level/TimerScript.h"
#include "level/UiManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorControllerBuilder.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/GarageRig.h"
#include "scenes/Widgets.h"

namespace scenes {

namespace {

// A button with its caption, bound by name to an operation of `target`.
pk::SceneObject& button(pk::SceneObject& parent, const std::string& name, const std::string& caption,
                        const std::string& key, pk::Component& target, const std::string& method) {
    auto& o = pk::create(name, &parent);
    o.add<pk::Button>().onClick.addBinding(pk::Ref<pk::Component>(&target), method);
    localize(textChild(o, "Text", caption), key);
    return o;
}

// The earned and total captions, each followed by the text the screen counts up in.
void coinTexts(pk::SceneObject& parent, pk::Ref<pk::Text>& earned, pk::Ref<pk::Text>& total) {
    localize(textChild(parent, "EarnedCaption", "EARNED"), "result.earned");
    earned = textChild(parent, "EarnedCoins", "");
    localize(textChild(parent, "TotalCaption", "TOTAL"), "result.total");
    total = textChild(parent, "TotalCoins", "");
}

// The result screens' "StartCount" animation: the totals panel sliding in.
std::shared_ptr<const pk::AnimatorController> countController(const std::string& name) {
    return pk::AnimatorControllerBuilder(name)
        .trigger("StartCount")
        .state("Idle", 1.0, true)
        .state("Count", 0.5)
        .transition("Idle", "Count")
        .whenTrigger("StartCount")
        .build();
}

pk::AudioSource& coinSound(pk::SceneObject& screen) {
    auto& s = screen.add<pk::AudioSource>();
    s.clip = pk::makeClip("coinCount", 0.4);
    s.loop = true;
    return s;
}

// The new-car offer made when the balance reaches the next car's threshold.
pk::Template carOffer(int carNumber, int threshold) {
    return {"UnlockCar" + std::to_string(carNumber), [carNumber, threshold](pk::SceneObject& root) {
                localize(textChild(root, "Title", "NEW CAR UNLOCKED!"), "result.newCar");
                textChild(root, "Info", "Car " + std::to_string(carNumber) + " is yours to buy: you have " +
                                        std::to_string(threshold) + " coins or more");
                auto& get = pk::create("Get", &root);
                get.add<pk::Button>();
                wireNewCarOffer(get);  // the car list's offer component takes the player back
                localize(textChild(get, "Text", "GET IT"), "result.getIt");
            }};
}

pk::SceneObject& buildWinScreen(pk::SceneObject& canvas) {
    auto& screen = pk::create("WinScreen", &canvas);
    auto& win = screen.add<GameWin>();
    screen.add<pk::Animator>().setController(countController("WinScreen"));
    win.audioSource = coinSound(screen);
    win.LevelLoading = loadingPanelTemplate();
    win.CarToUnlocked = {carOffer(2, 250), carOffer(3, 500), carOffer(4, 1000)};

    auto& panel = pk::create("Panel", &screen);  // child 0
    localize(textChild(panel, "Title", "LEVEL COMPLETE"), "result.complete");
    win.LevelNUm = textChild(panel, "LevelNum", "LEVEL  01");
    coinTexts(panel, win.earnedCoins, win.totalCoins);
    button(panel, "Next", "NEXT", "result.next", win, "NextLevel");
    button(panel, "Replay", "REPLAY", "result.replay", win, "Replay");
    button(panel, "Menu", "MENU", "result.menu", win, "MainMenu");
    auto& reward = button(panel, "RewardBtn", "+10 COINS", "result.moreCoins", win, "CoinsReward");
    reward.add<pk::Image>().sprite = "watch_ad";
    win.RewardBtn = reward;
    pk::create("CarOffer", &screen);  // child 1: where the new-car offer goes

    screen.setActive(false);
    return screen;
}

pk::SceneObject& buildLoseScreen(pk::SceneObject& canvas) {
    auto& screen = pk::create("LoseScreen", &canvas);
    auto& lose = screen.add<GameLose>();
    screen.add<pk::Animator>().setController(countController("LoseScreen"));
    lose.audioSource = coinSound(screen);
    lose.cd = {"countdown_4", "countdown_3", "countdown_2", "countdown_1", "countdown_watching"};

    auto& header = pk::create("Header", &screen);  // child 0
    localize(textChild(header, "Title", "LEVEL FAILED"), "result.failed");
    lose.LevelNUm = textChild(header, "LevelNum", "LEVEL  01");

    auto& timeUp = pk::create("TimeUp", &screen);  // child 1
    localize(textChild(timeUp, "Text", "TIME UP!"), "result.timeUp");
    timeUp.setActive(false);

    auto& options = pk::create("ResultOptions", &screen);  // child 2
    coinTexts(options, lose.earnedCoins, lose.totalCoins);
    button(options, "Replay", "REPLAY", "result.replay", lose, "Replay");
    button(options, "Menu", "MENU", "result.menu", lose, "MainMenu");
    button(options, "Next", "NEXT", "result.next", lose, "NextLevel");

    auto& offer = pk::create("ReviveOffer", &screen);  // child 3
    localize(textChild(offer, "Title", "CONTINUE FROM THE LAST CHECKPOINT?"), "result.revive");
    auto& picture = pk::create("Countdown", &offer).add<pk::Image>();
    picture.sprite = "countdown_5";
    lose.img = picture;
    button(offer, "Watch", "WATCH AD", "result.watchAd", lose, "Watchad");
    button(offer, "Skip", "NO THANKS", "result.noThanks", lose, "Skip");
    offer.setActive(false);

    screen.setActive(false);
    return screen;
}

}  // namespace

const std::vector<std::string>& loadingTargets() {
    static const std::vector<std::string> targets = [] {
        std::vector<std::string> t(50);
        t[0] = "Get ready to drive";
        static const char* const kMain[30] = {
            "Follow the arrows and park in the bay",
            "Drive through the cones and park",
            "Mind the barriers on the narrow road",
            "Take the ramp and park on the far side",
            "Reach the checkpoint before you park",
            "Squeeze between the parked cars",
            "Climb the slope and park at the top",
            "Cross the bridge without falling",
            "Weave through the moving barriers",
            "Park before the clock runs out",
            "Jump the gap and land on your wheels",
            "Thread the zig-zag of cones",
            "Pass both checkpoints, then park",
            "Keep off the edges of the high road",
            "Reverse into the tight bay",
            "Take the spiral ramp down and park",
            "Dodge the swinging barriers",
            "Drive the long road without a scratch",
            "Find the parking bay behind the wall",
            "Two ramps, one landing: park after them",
            "Cross the narrow planks carefully",
            "Race the clock through the checkpoints",
            "Park between the trucks",
            "Climb the stacked ramps",
            "Keep the car upright on the bumpy road",
            "Weave through the container yard",
            "Jump the double gap",
            "Thread the barriers on the bridge",
            "The long course: every checkpoint counts",
            "The final course: park in the last bay",
        };
        for (int n = 1; n <= 30; ++n) t[static_cast<std::size_t>(n)] = kMain[n - 1];
        t[31] = "You have finished every level: more are on the way";
        for (int n = 32; n <= 48; ++n) t[static_cast<std::size_t>(n)] = "Drive carefully and park";
        t[49] = "Explore the city at your own pace";
        return t;
    }();
    return targets;
}

pk::Template loadingPanelTemplate() {
    return {"LevelLoading", [](pk::SceneObject& root) {
                auto& screen = root.add<LoadingScreen>();
                screen.targets = loadingTargets();
                localize(textChild(root, "Loading", "LOADING..."), "loading.title");
                screen.TargetsText = textChild(root, "Target", "");
            }};
}

ResultScreens buildResultScreens(pk::SceneObject& canvas, const ResultScreensInfo& info) {
    ResultScreens out;
    out.winScreen = buildWinScreen(canvas);
    out.loseScreen = buildLoseScreen(canvas);
    auto& loading = pk::instantiate(loadingPanelTemplate(), &canvas);
    loading.setActive(false);
    out.loadingPanel = loading;

    auto& flow = pk::create("UiManager").add<UiManager>();
    flow.winScreen = out.winScreen;
    flow.loseScreen = out.loseScreen;
    flow.turnControls = info.turnControls;
    flow.Steering = info.steering;
    flow.TurnButtons = info.turnButtons;
    flow.LevelLoading = out.loadingPanel;
    out.uiManager = flow;
    return out;
}

pk::SceneObject& buildTimer(pk::SceneObject& canvas, float levelSeconds) {
    auto& panel = pk::create("TimerPanel", &canvas);
    auto& text = textChild(panel, "Timer", "");
    panel.setActive(false);  // the countdown shows it when it starts
    auto& holder = pk::create("TimerScript");
    auto& timer = holder.add<TimerScript>();
    timer.TimerHolder = text;
    timer.timeRemaining = levelSeconds;
    return holder;
}

}  // namespace scenes

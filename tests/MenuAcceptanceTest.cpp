// The main menu played through the executable's automation driver, launch after launch on
// one data folder, the way a player comes back to the game day after day.
#include <nlohmann/json.hpp>

#include "GameProcess.h"

namespace {

using Json = nlohmann::json;

// One player's device: the data folder survives between launches.
class Device {
public:
    // Runs one launch with `script` and returns the answers. A script that ends the game
    // itself (the quit confirmation) gets fewer answers than commands: `answered` says how many.
    std::vector<Json> launch(const std::vector<std::string>& args, const std::vector<Json>& script,
                             std::size_t answered = 0) {
        // A command marked "refused" is expected to be turned down (an object that is gone).
        std::string input;
        // Each command is copied, because the marker is erased from what is sent while the check
        // on the answers below still reads it from `script`.
        for (Json command : script) {
            command.erase("refused");
            // dump() without an indent writes one line and escapes line breaks inside strings, so
            // each command takes exactly one line of input.
            input += command.dump() + "\n";
        }
        // Every launch of this Device passes the same folder, which is how coins, stamps and
        // settings written by one launch reach the next.
        std::vector<std::string> all{"--headless", "--automation", "--data-dir", data_.path()};
        all.insert(all.end(), args.begin(), args.end());
        // The whole script goes in as one input, so a command cannot depend on an earlier answer.
        // A test that needs a value from one launch has to use it in the next one, as the daily
        // reward test does with its stamp.
        auto outcome = gameprocess::runGame(all, input);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        std::vector<Json> answers;
        // One answer per output line, in the order of the commands. Any other text on standard
        // output makes parse() throw and ends the test.
        for (const std::string& line : outcome.lines()) answers.push_back(Json::parse(line));
        // Zero for `answered` means that every command gets an answer. A script that quits early
        // has to give its exact count, so a game that goes on running and answers the rest fails
        // here too.
        EXPECT_EQ(answers.size(), answered ? answered : script.size()) << outcome.err;
        for (std::size_t i = 0; i < answers.size(); ++i)
            EXPECT_EQ(answers[i]["ok"], !script[i].value("refused", false)) << "command " << i << " " << script[i].dump() << ": " << answers[i].dump();
        // Padding to the script's length keeps index i of the answers on command i, and lets a
        // test look at a command the game never reached: it finds null instead of reading past the
        // end.
        answers.resize(script.size());  // missing answers read as null
        return answers;
    }

    // A launch at `when` through the splash to the menu's first frames, then `script`. The
    // answers to `script` start at index 0.
    // `before` runs ahead of the splash (advert network settings the menu's start should meet).
    std::vector<Json> fromSplash(const std::string& when, const std::vector<Json>& script, std::size_t answered = 0,
                                 const std::vector<Json>& before = {}) {
        // `before` has to come first: by the time the pointer is released below, the menu may
        // already be starting and would not meet these settings.
        std::vector<Json> all = before;
        // The clock is set ahead of everything that lets time pass. The press is held for two
        // frames and then released, which takes the game off the splash, and three more frames let
        // the menu start.
        for (Json c : {clock(when), seconds(2), pointer(true), frames(2), pointer(false), frames(3)})
            all.push_back(std::move(c));
        // The number of answers to cut off again: the six commands above plus `before`. With three
        // commands in `before` it is 9.
        const std::size_t skip = all.size();
        all.insert(all.end(), script.begin(), script.end());
        // The caller counts only the answers to its own script, so the lead-in is added. A zero
        // has to stay zero, since launch() reads it as "all of them".
        auto a = launch({}, all, answered ? answered + skip : 0);
        // launch() returns as many entries as commands, even after an early quit, so the slice
        // always has script.size() entries.
        return std::vector<Json>(a.begin() + static_cast<std::ptrdiff_t>(skip), a.end());
    }

    // The first launch, answered as far as the language panel, at `when`.
    void firstLaunch(const std::string& when) {
        // Choosing a language stores it, and this launch also sets the stamp that the daily offer
        // is measured from. Later launches on the same Device depend on both.
        fromSplash(when, {press("Canvas/LanguageSelection/English"), frames(2), quit()});
    }

    // The builders below each make one command object. nlohmann::json reads a braced list as an
    // object when every element is a pair starting with a string; otherwise it becomes an array.
    static Json clock(const std::string& when) { return {{"op", "clock"}, {"set", when}}; }
    static Json press(const std::string& path) { return {{"op", "press"}, {"path", path}}; }
    static Json active(const std::string& path) { return {{"op", "active"}, {"path", path}}; }
    // For an object that no longer exists. One that is merely switched off still answers `active`
    // with false, so the two cases need different commands.
    static Json gone(const std::string& path) { return {{"op", "active"}, {"path", path}, {"refused", true}}; }
    // The pointer stays as set until the next such command, so a tap takes a true, some frames for
    // the game to see it, and a false.
    static Json pointer(bool held) { return {{"op", "pointer"}, {"held", held}}; }
    static Json frames(int n) { return {{"op", "frames"}, {"n", n}}; }
    static Json seconds(double s) { return {{"op", "seconds"}, {"s", s}}; }
    static Json text(const std::string& path) { return {{"op", "text"}, {"path", path}}; }
    static Json settings() { return {{"op", "settings"}}; }
    static Json scene() { return {{"op", "scene"}}; }
    static Json quit() { return {{"op", "quit"}}; }
    // `arg` and `path` are left out of the command when not given. A null argument therefore
    // cannot be sent, and to give a path without an argument, pass Json() in between.
    static Json call(const std::string& component, const std::string& method, Json arg = Json(),
                     const std::string& path = "") {
        Json c = {{"op", "call"}, {"component", component}, {"method", method}};
        if (!arg.is_null()) c["arg"] = std::move(arg);
        if (!path.empty()) c["path"] = path;
        return c;
    }
    static Json get(const std::string& component, const std::string& field, const std::string& path = "") {
        Json c = {{"op", "get"}, {"component", component}, {"field", field}};
        if (!path.empty()) c["path"] = path;
        return c;
    }

private:
    // One folder for the life of the Device. A test that needs a new player creates another
    // Device.
    gameprocess::ScratchFolder data_;
};

using D = Device;
const std::vector<std::string> kMenu = {"--scene", "MainMenu"};
// The balance that the coin checks count from. They compare with an offset to it, such as +10
// after one plain claim or -250 after a purchase.
constexpr int kFirstRunCoins = 99614720;

// The daily offer is decided at each menu start against the stamp renewed at the last offer.
TEST(MenuAcceptance, DailyRewardComesOnceADayAndPaysTenPlainOrTwentyByAdvert) {
    // All launches of this test share one balance, so the expected offsets build on each other: 10
    // after the plain claim, still 10 after the unearned advert, 30 after the earned one and 40 at
    // the end.
    Device device;
    device.firstLaunch("2026-03-01T10:00:00");
    const std::string panel = "Canvas/DailyRewardPannel";
    const std::vector<Json> noOffer = {D::active(panel), D::quit()};

    struct Quiet {
        const char* when;
        const char* why;
    };
    // Neither launch may show the panel: one is a minute short of a full day, the other has a
    // clock nine days before the stamp, where the elapsed time is negative.
    for (const Quiet& q : {Quiet{"2026-03-02T09:59:00", "23:59 after the stamp"},
                           Quiet{"2026-02-20T10:00:00", "the clock set back before the stamp"}}) {
        // Adds the case's reason to any failure inside the loop, including those reported from
        // within launch().
        SCOPED_TRACE(q.why);
        auto a = device.fromSplash(q.when, noOffer);
        EXPECT_EQ(a[0]["value"], false);
    }

    // A whole day later: the offer, renewed at once; the plain claim pays 10.
    auto a = device.fromSplash("2026-03-02T10:00:00", {D::active(panel), D::settings(), D::press(panel + "/Claim"),
                                                       D::frames(1), D::settings(), D::active(panel), D::quit()});
    // Exactly 24 hours after the stamp already counts as a day, so together with the 23:59 case
    // this fixes the limit to the minute.
    EXPECT_EQ(a[0]["value"], true);
    EXPECT_EQ(a[4]["values"]["Coins"], kFirstRunCoins + 10);
    EXPECT_EQ(a[5]["value"], false);
    // Read from the settings answer at index 1, ahead of the claim at index 2: the stamp is
    // renewed by showing the offer, not by taking it.
    const std::string renewed = a[1]["values"]["sysString"];

    // Later the same day: nothing, and the stamp stays.
    a = device.fromSplash("2026-03-02T22:00:00", {D::active(panel), D::settings(), D::quit()});
    EXPECT_EQ(a[0]["value"], false);
    // The stamp must not move on a launch without an offer. If it did, the next launch at 10:00
    // would be only 12 hours after it and the panel would not appear.
    EXPECT_EQ(a[1]["values"]["sysString"], renewed);

    // The advert claim: closed before the reward is earned, nothing is paid.
    a = device.fromSplash("2026-03-03T10:00:00",
                          {D::active(panel), D::get("Button", "interactable", panel + "/RewardButton"),
                           D::press(panel + "/RewardButton"), D::frames(2), {{"op", "ads"}, {"action", "close"}},
                           D::frames(3), D::settings(), D::active(panel), D::quit()});
    EXPECT_EQ(a[0]["value"], true);
    EXPECT_EQ(a[1]["value"], true) << "a rewarded advert is loaded";
    // The balance is the one from the day before. The panel is closed all the same, so an advert
    // given up early uses up that day's offer.
    EXPECT_EQ(a[6]["values"]["Coins"], kFirstRunCoins + 10);
    EXPECT_EQ(a[7]["value"], false);

    // Watched to the end: 20.
    a = device.fromSplash("2026-03-04T10:00:00", {D::press(panel + "/RewardButton"), D::frames(2),
                                                  {{"op", "ads"}, {"action", "earn"}}, {{"op", "ads"}, {"action", "close"}},
                                                  D::frames(3), D::settings(), D::quit()});
    // 10 from the first claim plus 20 for this advert. `earn` comes before `close`, the reverse of
    // which the launch above shows to pay nothing: the reward has to be earned while the advert is
    // open.
    EXPECT_EQ(a[5]["values"]["Coins"], kFirstRunCoins + 30);

    // No advert to be had: the advert button goes, the plain claim stays.
    const Json fail = {{"op", "ads"}, {"format", "rewarded"}, {"next", "fail"}};
    // The failures are passed as `before`, so they are in place when the menu first asks for a
    // rewarded advert. The claim method is called directly because the button cannot be pressed
    // while it is not interactable; the call is what makes the button disappear.
    a = device.fromSplash("2026-03-05T10:00:00",
                          {D::get("Button", "interactable", panel + "/RewardButton"),
                           D::call("UIController", "DailyRewardAdClaim"), D::frames(1),
                           D::active(panel + "/RewardButton"), D::active(panel), D::press(panel + "/Claim"),
                           D::frames(1), D::settings(), D::quit()},
                          0, {fail, fail, fail});
    // The indices still start at the first command of the script, whatever the length of `before`.
    EXPECT_EQ(a[0]["value"], false);
    EXPECT_EQ(a[3]["value"], false);
    EXPECT_EQ(a[4]["value"], true);
    // The failed advert claim leaves the offer open, so the plain 10 can still be had: 30 + 10.
    EXPECT_EQ(a[7]["values"]["Coins"], kFirstRunCoins + 40);
}

// The first launch's guide, followed as a new player follows its hand: play, a car, the
// next car and back, then on to the levels. The hand points at the control of each step and
// is gone once the level is launched, and on the next launch.
TEST(MenuAcceptance, FirstRunGuideLeadsThroughTheShowroomToTheLevels) {
    Device device;
    const std::string ui = "Canvas/ShowroomUI/";
    const std::string level1 = "Canvas/LevelUI/ScrollView/Content/Row1/Level1/Button";
    // A command, not a stored answer: each place it takes in a script asks for the state at that
    // moment. It takes no argument, hence the Json() before the path.
    const Json guide = D::call("Animator", "currentState", Json(), "Canvas/OnBoarding");
    const Json hand = D::call("GuidePointer", "pointingAt", Json(), "Canvas/OnBoarding");
    // The numbers at the line ends are indices into the answers and shift with every command
    // added. A second follows each press that changes the screen, so the state is read after the
    // change.
    auto a = device.fromSplash("2026-03-01T10:00:00",
                               {D::press("Canvas/LanguageSelection/English"), D::frames(2),             // 0
                                D::pointer(true), D::frames(2), D::pointer(false), guide,               // 2..5
                                D::press("Canvas/Body/Pages/ParkingLotPage/Play"), D::seconds(1),       // 6
                                D::press("Canvas/CarsList/Entries/Car1"), D::seconds(1), guide,        // 8..10
                                D::active(ui + "NextButton"), D::active(ui + "PrevButton"),             // 11, 12
                                D::press(ui + "NextButton"), D::seconds(1), guide,                      // 13..15
                                D::active(ui + "NextButton"), D::active(ui + "PrevButton"),             // 16, 17
                                D::press(ui + "PrevButton"), D::seconds(1), guide,                      // 18..20
                                D::active(ui + "PlayButton"), D::press(ui + "PlayButton"), D::seconds(1),  // 21..23
                                D::active("Canvas/LevelUI"), D::quit()});                              // 24
    // The tap at 2..4 hits no control the guide waits for, so the guide still stands at its first
    // step.
    EXPECT_EQ(a[5]["value"], "PlayBtn");
    EXPECT_EQ(a[10]["value"], "NextCar");
    EXPECT_EQ(a[11]["value"], true);
    EXPECT_EQ(a[12]["value"], false) << "only the arrow the guide points at";
    // The state's name is compared letter for letter, so this spelling has to match the
    // animator's.
    EXPECT_EQ(a[15]["value"], "PrewCar");
    // The two arrows swap: with the guide at the previous car, the next arrow is hidden, so the
    // player cannot wander off the guided path.
    EXPECT_EQ(a[16]["value"], false);
    EXPECT_EQ(a[17]["value"], true) << "the guide now points at the previous car";
    EXPECT_EQ(a[20]["value"], "LastPlay");
    EXPECT_EQ(a[21]["value"], true);
    EXPECT_EQ(a[24]["value"], true);

    // The same way again on a fresh install, reading where the hand points on each screen.
    Device fresh;
    // Here nothing is tapped between the language choice and the first reading. The hand must be
    // in place on its own after two frames.
    a = fresh.fromSplash("2026-03-01T10:00:00",
                         {D::press("Canvas/LanguageSelection/English"), D::frames(2), hand,           // 0..2
                          D::press("Canvas/Body/Pages/ParkingLotPage/Play"), D::seconds(1), hand,    // 3..5
                          D::press("Canvas/CarsList/Entries/Car1"), D::seconds(1), hand,             // 6..8
                          D::press(ui + "NextButton"), D::seconds(1), hand,                           // 9..11
                          D::press(ui + "PrevButton"), D::seconds(1), hand,                           // 12..14
                          D::press(ui + "PlayButton"), D::seconds(1), hand,                           // 15..17
                          D::press(level1), D::frames(1), hand, D::quit()});                          // 18..20
    EXPECT_EQ(a[2]["value"], "Canvas/Body/Pages/ParkingLotPage/Play") << "the mode card's Play";
    EXPECT_EQ(a[5]["value"], "Canvas/CarsList/Entries/Car1");
    EXPECT_EQ(a[8]["value"], ui + "NextButton");
    EXPECT_EQ(a[11]["value"], ui + "PrevButton");
    EXPECT_EQ(a[14]["value"], ui + "PlayButton") << "the car's Select";
    EXPECT_EQ(a[17]["value"], level1) << "the level cell, not the showroom's button behind the list";
    // Read one frame after the press, while the loading wait still keeps the menu on screen, so
    // the hand is taken away by the launch and not by the change of scene. No target reads as an
    // empty string.
    EXPECT_EQ(a[20]["value"], "") << "gone once the level is launched";

    // The next launch has no guide and no hand.
    a = fresh.fromSplash("2026-03-02T10:00:00", {D::frames(2), hand, D::quit()});
    EXPECT_EQ(a[1]["value"], "");
}

// A second-day player: the language is stored and the first-run guide is over.
class MenuPaths : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test starts from its own folder with just
    // this one launch behind it, and none sees another's purchases or settings.
    void SetUp() override { device.firstLaunch(kDay); }
    std::vector<Json> play(const std::vector<Json>& script, std::size_t answered = 0) {
        // The same moment as the first launch, so less than a day has passed since the stamp and
        // no daily offer opens over the menu, however many launches a test makes.
        return device.fromSplash(kDay, script, answered);
    }
    static constexpr const char* kDay = "2026-03-01T10:00:00";
    Device device;
};

// A swipe on the front page's carousel to mode card `card` (0 parking lot, 1 shipyard, 2 city).
std::vector<Json> swipeTo(double value) {
    // `value` is the scrollbar's position, not a card number: 0.45 ends on the shipyard and 1.0 on
    // the city. It is set while the pointer is held, as in a drag, and the three seconds after the
    // release let the carousel settle. These are five commands, so what follows a swipe starts at
    // index 5.
    return {{{"op", "pointer"}, {"held", true}},
            D::call("Scrollbar", "setValue", value, "Canvas/Body/CarouselScrollbar"),
            D::frames(2),
            {{"op", "pointer"}, {"held", false}},
            D::seconds(3)};
}

// Joins two scripts. The left one is taken by value and extended, so neither of the caller's
// vectors changes. It has to stay in this namespace, ahead of the tests, for the plain `+` on them
// to find it.
std::vector<Json> operator+(std::vector<Json> a, const std::vector<Json>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(MenuPaths, ShowroomPurchaseThenALevelAndBackToItsList) {
    const std::string ui = "Canvas/ShowroomUI/";
    // One launch covers the whole round trip, because the return to the level list depends on
    // state kept by the running game between scenes.
    auto a = play({D::press("Canvas/Body/Pages/ParkingLotPage/Play"), D::seconds(1),  // 0
                   D::active("Canvas/CarsList"),                                        // 2
                   D::press("Canvas/CarsList/Entries/Car1"), D::seconds(1),             // 3
                   D::active(ui + "PlayButton"), D::active(ui + "PrevButton"),          // 5, 6
                   D::press(ui + "NextButton"), D::seconds(1),                          // 7
                   D::text(ui + "CarName"), D::active(ui + "BuyButton"), D::active("Canvas/ShowRoom"),  // 9..11
                   D::press(ui + "BuyButton"), D::frames(1), D::settings(),             // 12..14
                   D::active("Canvas/ShopNotices/Sucess"), D::seconds(1.1),             // 15
                   D::gone("Canvas/ShopNotices/Sucess"), D::active(ui + "PlayButton"),  // 17, 18
                   D::press(ui + "PlayButton"), D::seconds(1), D::active("Canvas/LevelUI"),  // 19..21
                   D::press("Canvas/LevelUI/ScrollView/Content/Row1/Level1/Button"), D::frames(1),  // 22
                   D::active("Canvas/LevelLoading"), D::text("Canvas/LevelLoading/Target"),  // 24, 25
                   D::seconds(1.9), D::scene(), D::seconds(0.3), D::scene(),             // 26..29
                   D::press("Canvas/CanvasHeader/BackButton"), D::frames(3), D::scene(),  // 30..32
                   D::seconds(1), D::active("Canvas/LevelUI"), D::active("Canvas/Body"),  // 33..35
                   D::get("DataManager", "levelnumber"), D::quit()});
    EXPECT_EQ(a[2]["value"], true);
    EXPECT_EQ(a[5]["value"], true) << "the first car is owned";
    EXPECT_EQ(a[6]["value"], false) << "no previous car before the first";
    EXPECT_EQ(a[9]["value"], "Limousine");
    EXPECT_EQ(a[10]["value"], true) << "the next car in order is for sale";
    EXPECT_EQ(a[11]["value"], true) << "the showroom comes back after the car change";
    // Read one frame after the press: the price and the new ownership are in the settings at once,
    // without waiting for the notice to go or the game to quit.
    EXPECT_EQ(a[14]["values"]["Coins"], kFirstRunCoins - 250);
    EXPECT_EQ(a[14]["values"]["UnlC"], 2);
    EXPECT_EQ(a[14]["values"]["SC"], 1);
    EXPECT_EQ(a[15]["value"], true);
    // The notice is removed, not hidden, so the command is refused. The full error text shows that
    // it was refused for that reason and no other.
    EXPECT_EQ(a[17]["error"], "active: no object at \"Canvas/ShopNotices/Sucess\"") << "the notice goes after a second";
    EXPECT_EQ(a[18]["value"], true);
    EXPECT_EQ(a[21]["value"], true);
    EXPECT_EQ(a[24]["value"], true);
    EXPECT_EQ(a[25]["value"], "Follow the arrows and park in the bay");
    // The two scene readings enclose the wait: one frame plus 1.9 seconds after the press it is
    // still the menu, and 0.3 seconds later, past the two seconds, the level is up.
    EXPECT_EQ(a[27]["name"], "MainMenu") << "the 2-second wait";
    EXPECT_EQ(a[29]["name"], "Level1");
    EXPECT_EQ(a[32]["name"], "MainMenu");
    EXPECT_EQ(a[34]["value"], true) << "back from a main level: its list";
    EXPECT_EQ(a[35]["value"], false);
    // Back to 0 although Level1 was just played: the menu has used the number to pick the list and
    // cleared it.
    EXPECT_EQ(a[36]["value"], 0);
}

TEST_F(MenuPaths, PracticePathThroughTheShipyardAndBackToThePracticeList) {
    // The swipe takes indices 0..4, so the first check is at 5.
    auto a = play(swipeTo(0.45) +
                  std::vector<Json>{D::active("Canvas/Body/Pages/ShipYardPage"),                      // 5
                                    D::press("Canvas/Body/Pages/ShipYardPage/Play"), D::seconds(1),    // 6
                                    D::press("Canvas/CarsList/Entries/Car3"), D::seconds(1),           // 8
                                    D::active("Canvas/ShowroomUI/PlayButton"),                         // 10
                                    D::active("Canvas/ShowroomUI/BuyButton"),                          // 11
                                    D::press("Canvas/ShowroomUI/PlayButton"), D::seconds(1),           // 12
                                    D::active("Canvas/PLevels"), D::text("Canvas/PLevels/Progress"),   // 14, 15
                                    D::press("Canvas/PLevels/ScrollView/Content/Row1/Level1/Button"),  // 16
                                    D::frames(1), D::text("Canvas/LevelLoading/Target"),               // 18
                                    D::seconds(2.2), D::scene(),                                       // 20
                                    D::press("Canvas/CanvasHeader/BackButton"), D::seconds(1),         // 21
                                    D::active("Canvas/PLevels"), D::active("Canvas/LevelUI"), D::quit()});  // 23, 24
    EXPECT_EQ(a[5]["value"], true);
    // This player owns only the first car and picks the third. On the main path the same screen
    // would offer it for sale, as the purchase test shows for the second car.
    EXPECT_EQ(a[10]["value"], true) << "any car may be driven in practice";
    EXPECT_EQ(a[11]["value"], false);
    EXPECT_EQ(a[14]["value"], true);
    EXPECT_EQ(a[15]["value"], "1/12");
    EXPECT_EQ(a[18]["value"], "Improve Your Skills");
    // The first cell of the practice list leads to scene 32, apart from the main levels, whose
    // first cell leads to Level1.
    EXPECT_EQ(a[20]["index"], 32);
    EXPECT_EQ(a[23]["value"], true) << "back from a practice level: the practice list";
    EXPECT_EQ(a[24]["value"], false);
}

TEST_F(MenuPaths, BackFromTheCityOpensTheFrontPageAndTheNewCarOfferTheShowroom) {
    // The city and the scene a level's back button leaves, started directly.
    auto city = device.launch({"--scene", "48"}, {D::frames(30), D::press("Canvas/CanvasHeader/BackButton"), D::seconds(1),
                                                  D::scene(), D::active("Canvas/Body"), D::active("Canvas/LevelUI"),
                                                  D::get("DataManager", "levelnumber"), D::quit()});
    EXPECT_EQ(city[3]["name"], "MainMenu");
    EXPECT_EQ(city[4]["value"], true);
    // Unlike the return from a main level, no level list opens.
    EXPECT_EQ(city[5]["value"], false);
    EXPECT_EQ(city[6]["value"], 0);

    // The offer is made by calling the method directly, so the level does not have to be played.
    // Two seconds cover the change to the menu and the opening of the showroom.
    auto offer = device.launch({"--scene", "3"}, {D::frames(30), D::call("DataManager", "NewCarUnlocked"), D::seconds(2),
                                                  D::scene(), D::active("Canvas/ShowroomUI"),
                                                  D::get("DataManager", "selectedCarInShowroom"),
                                                  D::active("Canvas/ShowroomUI/BuyButton"),
                                                  D::get("DataManager", "BackForCarBuy"), D::active("Canvas/Body"),
                                                  D::quit()});
    EXPECT_EQ(offer[3]["name"], "MainMenu");
    EXPECT_EQ(offer[4]["value"], true);
    // Counted from zero: only car 0 is owned, so the offer stands at car 1, with its buy button
    // showing.
    EXPECT_EQ(offer[5]["value"], 1) << "the first car not yet owned";
    EXPECT_EQ(offer[6]["value"], true);
    // The request is used up once the showroom has opened, so it does not send a later return to
    // the menu there again.
    EXPECT_EQ(offer[7]["value"], false);
    EXPECT_EQ(offer[8]["value"], false);
}

TEST_F(MenuPaths, TheBackButtonStepsOutOnePanelAtATimeThenAsksToQuit) {
    const Json back = D::press("Canvas/Header/BackButton");
    // The last two commands come after the game has ended. Counting them out leaves 21 answers,
    // indices 0..20, the last being the press on Yes.
    auto a = play({back, D::active("Canvas/ExitPannel"), {{"op", "analytics"}},                  // 0..2
                   D::press("Canvas/ExitPannel/No"), D::active("Canvas/ExitPannel"),              // 3, 4
                   D::press("Canvas/Body/Pages/ParkingLotPage/Play"), D::seconds(1),              // 5
                   D::press("Canvas/CarsList/Entries/Car1"), D::seconds(1),                       // 7
                   D::active("Canvas/ShowRoom"), back, D::seconds(1),                             // 9..11
                   D::active("Canvas/ShowRoom"), D::active("Canvas/CarsList"),                    // 12, 13
                   back, D::seconds(1), D::active("Canvas/Body"), D::active("Canvas/CarsList"),   // 14..17
                   back, D::active("Canvas/ExitPannel"), D::press("Canvas/ExitPannel/Yes"),       // 18..20
                   D::frames(2), D::scene()},
                  21);
    EXPECT_EQ(a[1]["value"], true);
    // An ASSERT, since the lines below index into the list. It also holds the back press to a
    // single event.
    ASSERT_EQ(a[2]["events"].size(), 1u);
    EXPECT_EQ(a[2]["events"][0]["name"], "app_open");
    EXPECT_EQ(a[2]["events"][0]["content"], "Game Exit");
    EXPECT_EQ(a[2]["events"][0]["level"], 0);
    EXPECT_EQ(a[4]["value"], false);
    EXPECT_EQ(a[9]["value"], true);
    EXPECT_EQ(a[12]["value"], false);
    EXPECT_EQ(a[13]["value"], true) << "out of the showroom: the car list";
    EXPECT_EQ(a[16]["value"], true) << "out of the car list: the front page";
    EXPECT_EQ(a[17]["value"], false);
    EXPECT_EQ(a[19]["value"], true);
    // Index 21 is the padding added by launch(), not something the game sent.
    EXPECT_TRUE(a[21].is_null()) << "the game has quit";
}

TEST_F(MenuPaths, LaunchesFromTheMenu) {
    // A second LoadLevel during the wait retargets the first: both loads go to the last one.
    auto a = play({D::call("UIController", "LoadLevel", 3), D::seconds(1), D::call("UIController", "LoadLevel", 5),
                   D::frames(1), D::text("Canvas/LevelLoading/Target"), D::seconds(1.3), D::scene(), D::quit()});
    EXPECT_EQ(a[4]["value"], "Reach the checkpoint before you park");
    // The wait runs from the first call and is not restarted: a second, a frame and 1.3 seconds
    // make over two seconds since the first call, but only about 1.3 since the second. Level 5 is
    // up by then.
    EXPECT_EQ(a[6]["index"], 5);

    a = play({D::press("Canvas/Body/PlayGame"), D::frames(1), D::text("Canvas/LevelLoading/Target"), D::seconds(2.2),
              D::scene(), D::quit()});
    EXPECT_EQ(a[2]["value"], "Follow the arrows and park in the bay");
    // For a player who has finished nothing, the front page's play button goes to level 1.
    EXPECT_EQ(a[4]["index"], 1);

    a = play({D::press("Canvas/Body/RaceButton"), D::frames(1), D::scene(), D::quit()});
    EXPECT_EQ(a[2]["index"], 30) << "at once, without the loading panel";

    // Home, shown away from the front page, reloads the menu on its front page.
    a = play({D::press("Canvas/Body/Pages/ParkingLotPage/Play"), D::seconds(1), D::active("Canvas/Header/HomeButton"),
              D::press("Canvas/Header/HomeButton"), D::frames(2), D::scene(), D::active("Canvas/Body"),
              D::active("Canvas/CarsList"), D::quit()});
    EXPECT_EQ(a[2]["value"], true);
    EXPECT_EQ(a[5]["name"], "MainMenu");
    // The scene's name is the same with or without a reload, so it is the panels that show the
    // return to the front page.
    EXPECT_EQ(a[6]["value"], true);
    EXPECT_EQ(a[7]["value"], false);

    // The city opens once every level is unlocked; its showroom's play button drives there.
    const std::string page = "Canvas/Body/Pages/CityPage/";
    // The last entry takes only the setValue command out of a swipe. With no quit in the script,
    // the game has to end by itself, with exit code 0, when its input runs out.
    a = play(swipeTo(1.0) + std::vector<Json>{D::get("Button", "interactable", page + "Play"),     // 5
                                              D::active(page + "Locked"),                          // 6
                                              D::press("Canvas/Body/UnlockAllLevels"), D::frames(1),  // 7
                                              D::settings(), swipeTo(0.0)[1]}, 0);
    EXPECT_EQ(a[5]["value"], false);
    EXPECT_EQ(a[6]["value"], true);
    // Both counts are stored one frame after the press, which is what the next launch finds when
    // it decides whether the city is open.
    EXPECT_EQ(a[9]["values"]["HL"], 30);
    EXPECT_EQ(a[9]["values"]["PL"], 12);
    a = play(swipeTo(1.0) + std::vector<Json>{D::get("Button", "interactable", page + "Play"),     // 5
                                              D::press(page + "Play"), D::seconds(1),               // 6
                                              D::press("Canvas/CarsList/Entries/Car1"), D::seconds(1),  // 8
                                              D::press("Canvas/ShowroomUI/PlayButton"), D::frames(1),  // 10
                                              D::text("Canvas/LevelLoading/Target"), D::seconds(2.2),  // 12
                                              D::scene(), D::quit()});
    // A new launch on the same folder: the lock is gone because of what was stored, not because of
    // anything still in memory.
    EXPECT_EQ(a[5]["value"], true);
    EXPECT_EQ(a[12]["value"], "Explore the city at your own pace");
    EXPECT_EQ(a[14]["name"], "Mycity");
    // Name and index are both checked, since the city test above starts this scene by its number,
    // 48.
    EXPECT_EQ(a[14]["index"], 48);
}

TEST_F(MenuPaths, SettingsAreStoredAtOnceAndRestoredOnTheNextLaunch) {
    const std::string dialog = "Canvas/SettingsDialog/";
    // Music is pressed twice and Sound once, so the stored pair ends as Music 1 and Sound 0. The
    // next launch can then tell the two buttons apart.
    auto a = play({D::press("Canvas/Body/SettingsButton"), D::active("Canvas/SettingsDialog"),        // 0, 1
                   D::press(dialog + "Sound"), D::press(dialog + "Music"), D::settings(),             // 2..4
                   D::press(dialog + "Music"), D::settings(),                                         // 5, 6
                   D::call("Slider", "setValue", 0.1, dialog + "SoundSlider"),                        // 7
                   D::call("Slider", "setValue", 0.5, dialog + "MusicSlider"),                        // 8
                   D::call("Toggle", "setIsOn", true, dialog + "Controls/BRHS"),                      // 9
                   D::call("Dropdown", "setValue", 1, dialog + "LangDropDown"),                       // 10
                   D::frames(1), D::settings(), D::text(dialog + "Close/Text"),                       // 11..13
                   D::press(dialog + "Close"), D::active("Canvas/SettingsDialog"), D::quit()});       // 14, 15
    EXPECT_EQ(a[1]["value"], true);
    EXPECT_EQ(a[4]["values"]["Sound"], 0);
    EXPECT_EQ(a[4]["values"]["Music"], 0);
    EXPECT_EQ(a[6]["values"]["Music"], 1);
    // A reference into `a`, valid only until `a` is assigned the next launch's answers below.
    const Json& stored = a[12]["values"];
    // 0.1 has no exact binary form, so a value that went through single precision would not
    // compare equal as a double.
    EXPECT_NEAR(stored["sVol"].get<double>(), 0.1, 1e-6);
    EXPECT_NEAR(stored["mVol"].get<double>(), 0.5, 1e-6);
    // One toggle sets all three of these keys.
    EXPECT_EQ(stored["HanTog"], 3);
    EXPECT_EQ(stored["HC"], "LHS");
    EXPECT_EQ(stored["BSC"], "BC");
    EXPECT_EQ(stored["Language"], "pt");
    // The open dialog changes language within a frame of the choice, with no reload of the menu.
    EXPECT_EQ(a[13]["value"], "Fechar");
    EXPECT_EQ(a[15]["value"], false);

    // The next launch: the dialog's face rebuilt from what was stored.
    a = play({D::get("Slider", "value", dialog + "SoundSlider"), D::get("Slider", "value", dialog + "MusicSlider"),
              D::get("Dropdown", "value", dialog + "LangDropDown"), D::get("Toggle", "isOn", dialog + "Controls/BRHS"),
              D::get("Toggle", "isOn", dialog + "Controls/SLHS"), D::get("Image", "sprite", dialog + "Sound"),
              D::get("Image", "sprite", dialog + "Music"), D::text("Canvas/Body/UnlockAllCars/Text"), D::quit()});
    EXPECT_NEAR(a[0]["value"].get<double>(), 0.1, 1e-6);
    EXPECT_NEAR(a[1]["value"].get<double>(), 0.5, 1e-6);
    EXPECT_EQ(a[2]["value"], 1);
    EXPECT_EQ(a[3]["value"], true);
    EXPECT_EQ(a[4]["value"], false);
    // Muting and volume are stored apart: the sound button shows off while its slider keeps 0.1.
    EXPECT_EQ(a[5]["value"], "sound_off");
    EXPECT_EQ(a[6]["value"], "music_on");
    EXPECT_EQ(a[7]["value"], "Desbloquear Todos os Carros") << "the front page in the stored language";

    // A level started now puts its pedals on the left.
    a = device.launch({"--scene", "2"}, {D::frames(3), D::active("Canvas/KestrelCanvas"), D::active("Canvas/KestrelCanvasRHS"),
                                         D::quit()});
    // Exactly one of the two control canvases may be active, so both are checked.
    EXPECT_EQ(a[1]["value"], true);
    EXPECT_EQ(a[2]["value"], false);
}

}  // namespace

#include "app/GameApp.h"

#include "bot/LevelRun.h"

#include "app/AdsDriverOps.h"
#include "app/DriveDriverOps.h"
#include "app/QaDriverOps.h"
#include "app/RenderDriverOps.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/Driver.h"
#include "platform/ads/AdNetwork.h"
#include "platform/engine/Application.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Log.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/Speakers.h"
#include "frontend/QualitySettings.h"
#include "frontend/ScreenCalibration.h"
#include "platform/engine/StoredSettings.h"
#include "platform/render/SdlRumble.h"
#include "platform/render/SdlTilt.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlInput.h"
#include "platform/render/Window.h"
#include "platform/ui/UiScreen.h"
#include "scenes/BuildList.h"
#include "scenes/ScreenFiles.h"

namespace app {

namespace {

constexpr double kFrameTime = 1.0 / 60.0;
// At most this much game time a frame, so one stall does not run hundreds of physics steps.
constexpr double kMaxFrameTime = 0.1;

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal) { stopSignal = signal; }

}  // namespace

GameApp::GameApp(Options options) : options_(std::move(options)) {}

GameApp::~GameApp() {
    pk::SdlRumble::remove();
    pk::SdlTilt::close();
    // engine_ is destroyed after this body, before settings_; the settings stay current
    // until then so destruction steps that save still reach the file.
    pk::Log::setFile("");
}

std::optional<int> GameApp::findScene(const pk::Engine& engine, const std::string& nameOrIndex) {
    if (int index = engine.buildIndexOf(nameOrIndex); index >= 0) return index;
    if (nameOrIndex.empty() || nameOrIndex.size() > 9 ||
        nameOrIndex.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int index = std::stoi(nameOrIndex);
    if (index >= static_cast<int>(engine.buildList().size())) return std::nullopt;
    return index;
}

int GameApp::start() {
    // Logs go to standard error (and the file below); standard output belongs to the driver.
    pk::Log::setEcho(true);

    dataFolder_ = pk::resolveDataFolder(options_.dataDir);
    const bool haveFolder = pk::ensureFolder(dataFolder_);
    if (haveFolder) pk::Log::setFile((std::filesystem::path(dataFolder_) / "parkline.log").string());
    pk::Log::info("Parkline starting; data folder " + dataFolder_);
    if (!haveFolder) pk::Log::error("Playing without a data folder: settings last for this session only");

    settings_ = std::make_unique<pk::StoredSettings>(
        haveFolder ? (std::filesystem::path(dataFolder_) / pk::kSettingsFileName).string() : std::string());
    pk::StoredSettings::setCurrent(settings_.get());
    ScreenCalibration::applyStored();
    QualitySettings::applyStored(options_.automation);
    if (haveFolder)
        pk::analytics::Service::instance().setStorePath((std::filesystem::path(dataFolder_) / "analytics.jsonl").string());

    // The windowed build hears the game; --headless opens no device.
    if (!options_.headless) speakers_ = pk::Speakers::open(engine_, PARKLINE_SOUND_ROOT);
    screen_ = std::make_unique<pk::UiScreen>();
    screen_->setScreen(
        pk::Vec2(static_cast<float>(options_.windowWidth), static_cast<float>(options_.windowHeight)));
    // The bot plays unseen, unless a script drives the frames and looks.
    if (!options_.headless && (!options_.bot || options_.automation) && !openWindow()) {
        pk::Log::error("No window could be opened; running headless");
        options_.headless = true;
    }

    scenes::registerBuildList(engine_);
    int startIndex = 0;
    if (!options_.scene.empty()) {
        auto found = findScene(engine_, options_.scene);
        if (!found) {
            std::string known;
            for (const auto& entry : engine_.buildList())
                known += (known.empty() ? "" : ", ") + std::to_string(entry.buildIndex) + " " + entry.name;
            pk::Log::error("Unknown scene \"" + options_.scene + "\" (the build list has: " + known + ")");
            return kExitUsage;
        }
        startIndex = *found;
    }
    // A start scene other than the splash and the menu gets the services first, as the menu
    // would have made them before any level: a level's objects need them when created.
    if (!options_.scene.empty() && engine_.buildList()[startIndex].name != "MainMenu") scenes::makeLongLivedServices();
    if (!engine_.loadSceneNow(startIndex)) {
        pk::Log::error("The start scene could not be loaded");
        return kExitUsage;
    }

    pk::Log::info("Started in scene " + engine_.activeSceneName() + " (build index " +
                  std::to_string(engine_.activeSceneIndex()) + ")");
    return kExitOk;
}

bool GameApp::openWindow() {
    pk::SdlInput::setHints();
    auto made = std::make_unique<pk::Renderer>();
    made->prepare();
    made->setIcons(pk::IconSet::load(scenes::iconsPath()));
    window_ = std::make_unique<pk::Window>();
    window_->setSamples(pk::RenderQuality::samples(pk::RenderQuality::current().preset));
    if (!window_->open("Parkline", options_.windowWidth, options_.windowHeight, !options_.automation)) {
        pk::Log::error("Window: " + window_->error());
        window_.reset();
        return false;
    }
    auto& renderer = engine_.install(std::move(made), pk::Phase::draw);
    if (!renderer.attach(*window_, *screen_)) {
        // Left installed but without a window it draws nothing.
        window_.reset();
        return false;
    }
    // Scripts draw only when they look (a screenshot), so they stay fast on software GL.
    renderer.setDrawEveryFrame(!options_.automation);
    renderer_ = &renderer;
    screen_->setScreen(window_->drawableSize());
    pk::SdlRumble::install();
    // Under the driver a script feeds the tilt; a player's device is read each frame.
    if (!options_.automation) pk::SdlTilt::open();
    return true;
}

int GameApp::run(std::istream& in, std::ostream& out) {
    // Under the driver the bot drives while the script steps frames and takes pictures.
    if (options_.bot && options_.automation) {
        bot::attachBot(engine_.activeSceneIndex(), RouteDriver::Mode::Route);
        return runAutomation(in, out);
    }
    if (options_.bot) return runBot(out);
    return options_.automation ? runAutomation(in, out) : runRealTime();
}

int GameApp::runBot(std::ostream& out) {
    // With a window there is someone to watch: the bot drives the level in real time.
    if (!options_.headless) {
        bot::attachBot(engine_.activeSceneIndex(), RouteDriver::Mode::Route);
        return runRealTime();
    }
    // Every run the same: adverts answer at once, as under the driver.
    pk::ads::AdNetwork::setSynchronous(true);
    const int index = engine_.activeSceneIndex();
    // The city has no end: the bot drives its loop for three minutes.
    const bool city = index == scenes::kCityIndex;
    const bot::RunResult r = bot::playLevel(engine_, index, RouteDriver::Mode::Route, city ? 180.0 : 3600.0);
    out << engine_.activeSceneName() << ": " << bot::describe(r) << (city ? ", " + std::to_string(r.laps) + " laps" : "")
        << std::endl;
    const bool good = r.error.empty() && (city ? !r.lost : r.won);
    return good ? kExitOk : kExitNotWon;
}

int GameApp::runAutomation(std::istream& in, std::ostream& out) {
    // Scripts must see the same game every run: adverts load at once instead of after a
    // delay on the network's thread (their reports still arrive at the next frame).
    Driver& d = driver();
    const int code = d.run(in, out);
    pk::Log::info(d.quitRequested() ? "Automation: quit" : "Automation: end of input");
    return code;
}

Driver& GameApp::driver() {
    if (!driver_) {
        pk::ads::AdNetwork::setSynchronous(true);
        driver_ = std::make_unique<Driver>(engine_);
        installAdsOps(*driver_);
        installDriveOps(*driver_);
        installQaOps(*driver_);
        installRenderOps(*driver_, renderer_, *screen_);
    }
    return *driver_;
}

bool GameApp::playFrame() {
    if (pk::Application::quitRequested()) return false;
    double dt = kFrameTime;
    if (window_) {
        if (!input_) input_ = std::make_unique<pk::SdlInput>();
        const auto notices = input_->pump(window_->drawableSize(), window_->pixelRatio(), *screen_, true);
        if (notices.quit) return false;
        if (notices.background) pk::Application::notifyPause(true);
        if (notices.foreground) pk::Application::notifyPause(false);
        if (notices.background || notices.foreground) background_ = notices.background;
        const auto now = std::chrono::steady_clock::now();
        if (lastFrame_ != std::chrono::steady_clock::time_point{})
            dt = std::min(std::chrono::duration<double>(now - lastFrame_).count(), kMaxFrameTime);
        lastFrame_ = now;
        pk::SdlTilt::read();
    }
    engine_.frame(dt);
    return !pk::Application::quitRequested();
}

void GameApp::pumpInput() {
    if (!window_) return;
    if (!input_) input_ = std::make_unique<pk::SdlInput>();
    input_->pump(window_->drawableSize(), window_->pixelRatio(), *screen_, false);
}

int GameApp::runRealTime() {
    stopSignal = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction oldInt {}, oldTerm {};
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);

    pk::Log::info("Running in real time at 60 frames a second until quit, SIGINT or SIGTERM");

    using Steady = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(kFrameTime));
    auto next = Steady::now();
    lastFrame_ = next;
    while (!pk::Application::quitRequested() && !stopSignal) {
        if (!playFrame()) break;
        next += step;
        const auto now = Steady::now();
        // A long stall (debugger, suspended process) is not made up with a burst of frames.
        if (now - next > 10 * step) next = now;
        // With a window, vsync paces the loop; the sleep covers drivers without it and the
        // background, where nothing is drawn.
        if (!window_ || background_ || now < next - step / 2) std::this_thread::sleep_until(next);
    }
    const std::string frames = std::to_string(engine_.framesRun()) + " frames";
    if (stopSignal)
        pk::Log::info("Stopped by signal " + std::to_string(static_cast<int>(stopSignal)) + " after " + frames);
    else
        pk::Log::info("Quit after " + frames);

    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    return kExitOk;
}

}  // namespace app

// The browser's entry: the page calls in, the browser's frame loop drives the game.
// The page (shell.html, page.js) shows the "tap to play" cover; its tap calls parkline_begin,
// so the sound starts inside a gesture as browsers require. The game ending (the quit
// dialog's Yes) hands back to the cover.
#include <emscripten.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Driver.h"
#include "app/GameApp.h"
#include "platform/analytics/WorkerPool.h"
#include "platform/audio/WaveFile.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/StoredSettings.h"
#include "platform/engine/Vibration.h"
#include "platform/input/Tilt.h"
#include "platform/ui/ScreenDensity.h"
#include "sounds/GameSounds.h"

namespace {

std::unique_ptr<app::GameApp> game;
bool automation = false;
bool storeChanged = false;
bool firstFrameNoted = false;
std::string lastAnswer;
std::size_t soundsMade = 0;
double soundsMs = 0.0;  // spent making them, for the page's figures
bool keptAwake = false;

// The sounds are synthesised here, by the code that makes them for the native build, instead
// of being downloaded (they were most of the download): a few each browser frame, so the
// page's progress bar moves, into the folder the game reads them from. The cover's tap is
// offered once they are all made.
void makeSomeSounds() {
    const auto& recipes = sounds::gameSounds();
    if (soundsMade == 0) std::filesystem::create_directories(PARKLINE_SOUND_ROOT);
    const double began = emscripten_get_now();
    while (soundsMade < recipes.size() && emscripten_get_now() - began < 12.0) {
        const auto& name = recipes[soundsMade].name;
        if (!pk::WaveFile::write(std::string(PARKLINE_SOUND_ROOT) + "/" + name + ".wav", sounds::makeSound(name)))
            pk::Log::error("Web: the sound \"" + name + "\" could not be written; it plays silent");
        ++soundsMade;
    }
    soundsMs += emscripten_get_now() - began;
    EM_ASM({ Module.parklineSoundsMade($0, $1, $2); }, int(soundsMade), int(recipes.size()), soundsMs);
}

// The game asks for the screen to stay on while it runs (the screen's sleep timeout): the
// page holds a wake lock for as long as it does.
void keepAwakeAsAsked() {
    const bool awake = game && pk::Application::sleepTimeout() == pk::Application::kNeverSleep;
    if (awake == keptAwake) return;
    keptAwake = awake;
    EM_ASM({ Module.parklineKeepAwake($0 === 1); }, awake ? 1 : 0);
}

// Every commit of the stored settings is copied to the browser's storage once the frame
// (or the driver's command) that made it is over.
void syncStoreIfChanged() {
    if (!storeChanged) return;
    storeChanged = false;
    EM_ASM({ Module.parklineSync(); });
}

void endGame() {
    game.reset();
    keepAwakeAsAsked();
    syncStoreIfChanged();
    pk::Log::info("Web: the game ended; back to the cover");
    EM_ASM({ Module.parklineEnded(); });
}

void browserFrame() {
    if (soundsMade < sounds::gameSounds().size()) {
        makeSomeSounds();
        return;
    }
    if (!game || automation) return;
    pk::analytics::WorkerPool::runDueOnMainLoop();
    const double began = emscripten_get_now();
    const bool goOn = game->playFrame();
    EM_ASM({ Module.parklineFrameTime($0, $1); }, emscripten_get_now() - began, pk::Application::paused() ? 1 : 0);
    if (!firstFrameNoted) {
        firstFrameNoted = true;
        EM_ASM({ Module.parklineFirstFrame(); });
    }
    syncStoreIfChanged();
    keepAwakeAsAsked();
    if (!goOn) endGame();
}

}  // namespace

extern "C" {

// Starts the game at the page's size in CSS pixels (SDL scales by the device pixel ratio).
// `scene` is "" for the splash. 1 when it runs, 0 when it could not start (logged).
EMSCRIPTEN_KEEPALIVE int parkline_begin(int withAutomation, int width, int height, const char* scene) {
    if (game) return 1;
    // The start-up figures count from this tap, not from the page's loading.
    pk::Application::markLaunch();
    app::Options options;
    options.automation = withAutomation != 0;
    options.dataDir = "/store";
    options.windowWidth = width > 0 ? width : 1280;
    options.windowHeight = height > 0 ? height : 720;
    options.scene = scene ? scene : "";
    automation = options.automation;
    firstFrameNoted = false;
    game = std::make_unique<app::GameApp>(options);
    if (game->start() != app::GameApp::kExitOk) {
        game.reset();
        return 0;
    }
    if (pk::StoredSettings* store = pk::StoredSettings::current())
        store->setCommitHook([] { storeChanged = true; });
    pk::ScreenDensity::setEstimate(float(EM_ASM_DOUBLE({ return Module.parklinePxPerMm(); })));
    syncStoreIfChanged();
    return 1;
}

// One automation command (the same JSON as the native driver's lines); the answer stays
// valid until the next call. Frames advance only when a command asks.
EMSCRIPTEN_KEEPALIVE const char* parkline_command(const char* line) {
    if (!game) {
        lastAnswer = R"json({"ok":false,"error":"the game is not running (tap to play first)"})json";
        return lastAnswer.c_str();
    }
    // Touches and clicks the browser delivered since the last command.
    game->pumpInput();
    pk::analytics::WorkerPool::runDueOnMainLoop();
    app::Driver& driver = game->driver();
    lastAnswer = driver.handle(line ? line : "");
    pk::analytics::WorkerPool::runDueOnMainLoop();
    syncStoreIfChanged();
    keepAwakeAsAsked();
    if (driver.quitRequested() || pk::Application::quitRequested()) endGame();
    return lastAnswer.c_str();
}

EMSCRIPTEN_KEEPALIVE int parkline_running() { return game ? 1 : 0; }

// One frame now, outside the browser's frame loop (the tab is being hidden).
EMSCRIPTEN_KEEPALIVE void parkline_frame_now() { browserFrame(); }

// The page's prompt to turn the phone is up (1) or gone (0).
EMSCRIPTEN_KEEPALIVE void parkline_covered(int covered) { pk::Application::setCovered(covered != 0); }

// The device motion's push against gravity, turned by the page into the screen's axes (x to
// the right, y up, z out of the screen), for tilt steering.
EMSCRIPTEN_KEEPALIVE void parkline_tilt(double x, double y, double z) {
    pk::Tilt::setFromGravity(static_cast<float>(-x), static_cast<float>(-y), static_cast<float>(-z));
}

}  // extern "C"

int main() {
    // The browser calls back once a displayed frame; nothing runs until the cover's tap.
    emscripten_set_main_loop(browserFrame, 0, 0);
    pk::Vibration::setMotor([](const pk::Vibration::Pulse& p) { EM_ASM({ Module.parklineVibrate($0); }, p.ms); });
    return 0;
}

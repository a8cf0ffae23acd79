// The browser's entry: the page calls in, the browser's frame loop drives the game.
// The page (shell.html, page.js) shows the "tap to play" cover; its tap calls parkline_begin,
// so the sound starts inside a gesture as browsers require. The game ending (the quit
// dialog's Yes) hands back to the cover.
#include <emscripten.h>

#include <memory>
#include <string>

#include "app/Driver.h"
#include "app/GameApp.h"
#include "platform/analytics/WorkerPool.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/StoredSettings.h"
#include "platform/engine/Vibration.h"

namespace {

std::unique_ptr<app::GameApp> game;
bool automation = false;
bool storeChanged = false;
bool firstFrameNoted = false;
std::string lastAnswer;

// Every commit of the stored settings is copied to the browser's storage once the frame
// (or the driver's command) that made it is over.
void syncStoreIfChanged() {
    if (!storeChanged) return;
    storeChanged = false;
    EM_ASM({ Module.parklineSync(); });
}

void endGame() {
    game.reset();
    syncStoreIfChanged();
    pk::Log::info("Web: the game ended; back to the cover");
    EM_ASM({ Module.parklineEnded(); });
}

void browserFrame() {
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
    if (driver.quitRequested() || pk::Application::quitRequested()) endGame();
    return lastAnswer.c_str();
}

EMSCRIPTEN_KEEPALIVE int parkline_running() { return game ? 1 : 0; }

// One frame now, outside the browser's frame loop (the tab is being hidden).
EMSCRIPTEN_KEEPALIVE void parkline_frame_now() { browserFrame(); }

}  // extern "C"

int main() {
    // The browser calls back once a displayed frame; nothing runs until the cover's tap.
    emscripten_set_main_loop(browserFrame, 0, 0);
    pk::Vibration::setMotor([](const pk::Vibration::Pulse& p) { EM_ASM({ Module.parklineVibrate($0); }, p.ms); });
    return 0;
}

#pragma once
#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/Options.h"
#include "platform/engine/Engine.h"

namespace pk {
class Speakers;
class StoredSettings;
class Window;
class Renderer;
class SdlInput;
class UiScreen;
}  // namespace pk

namespace app {

class Driver;

// The game process: the engine, the data folder, the log file, the stored settings and
// the scene list, then one of the run modes. Owns everything it sets up and takes it down
// again in reverse order (the engine before the settings its components write to).
class GameApp {
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitUsage = 2;  // bad command line or unknown start scene
    static constexpr int kExitNotWon = 1;  // --bot: the level was not won

    explicit GameApp(Options options);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // Sets everything up and loads the start scene. Returns kExitOk, or the exit code to
    // end with (after a message on standard error).
    int start();
    // Runs the chosen mode until quit, end of input, or SIGINT/SIGTERM. `in`/`out` are the
    // driver's streams in automation mode.
    int run(std::istream& in, std::ostream& out);

    // For a loop the platform drives (the browser's), after start():
    // one frame of play in real time: the window's events, then the engine's frame. False
    // once the window or the game asks to quit.
    bool playFrame();
    // The window's events only (automation: touches still arrive between commands).
    void pumpInput();
    // The automation driver with every op installed, made on first use.
    Driver& driver();
    bool inBackground() const { return background_; }

    // A build index from a scene name or a decimal build index; nullopt when neither.
    static std::optional<int> findScene(const pk::Engine& engine, const std::string& nameOrIndex);

private:
    int runAutomation(std::istream& in, std::ostream& out);
    int runRealTime();
    int runBot(std::ostream& out);
    // Opens the window and puts the renderer in the draw phase; false (logged) when there
    // is no GL to draw with.
    bool openWindow();

    Options options_;
    std::string dataFolder_;
    std::unique_ptr<pk::StoredSettings> settings_;
    std::unique_ptr<pk::UiScreen> screen_;  // the UI's screen: layout and fingers
    std::unique_ptr<pk::Window> window_;  // outlives the engine's renderer and its GL objects
    pk::Renderer* renderer_ = nullptr;    // owned by the engine; null when headless
    pk::Engine engine_;  // after settings_ and window_, so it goes first
    std::unique_ptr<pk::Speakers> speakers_;  // after engine_: detaches from it before it goes
    std::unique_ptr<pk::SdlInput> input_;
    std::unique_ptr<Driver> driver_;  // after engine_: goes before it
    std::chrono::steady_clock::time_point lastFrame_{};
    bool background_ = false;
};

}  // namespace app

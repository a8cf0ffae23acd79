#pragma once
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

namespace pk {

// The application around the game: quitting, the screen's sleep timeout and the
// background/foreground notices (delivered by the engine at the start of a frame, after
// the main-thread queue, so reports posted before a notice are handled before it).
class Application {
public:
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    static void quit() { quitRequested_ = true; }
    static bool quitRequested() { return quitRequested_; }
    static int sleepTimeout() { return sleepTimeout_; }
    static void setSleepTimeout(int timeout) { sleepTimeout_ = timeout; }

    // When the player launched the game: the program's start, or for the browser build the
    // cover's tap that starts it. Start-up figures count from here.
    static std::chrono::steady_clock::time_point launched();
    static void markLaunch();

    // The platform says the game went to the background (true) or came back (false).
    static void notifyPause(bool paused);
    static bool paused() { return paused_; }

    // The platform shows something of its own over the game (the browser's prompt to turn
    // the phone): the game is not in the background, so no notice goes out for it.
    static void setCovered(bool covered) { covered_ = covered; }
    static bool covered() { return covered_; }

    // Listeners outside the scene (objects that are not scene objects) hear every notice too.
    using PauseListener = std::function<void(bool paused)>;
    static int addPauseListener(PauseListener listener);
    static void removePauseListener(int id);

private:
    friend class Engine;
    static void reset();
    static std::vector<bool> takeNotices();
    static std::vector<std::pair<int, PauseListener>> listeners();

    static inline bool quitRequested_ = false;
    static inline int sleepTimeout_ = kSystemSetting;
    static inline bool paused_ = false;
    static inline bool covered_ = false;
};

}  // namespace pk

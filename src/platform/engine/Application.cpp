/*
 * Keeps the application-wide flags and passes pause notices from the platform to the engine.
 * notifyPause only queues a notice; takeNotices later hands over the whole queue in arrival order
 * and leaves it empty. One mutex guards both that queue and the listener list.
 */
#include "platform/engine/Application.h"

#include <algorithm>
#include <utility>

namespace pk {

namespace {
// Function-local statics are built on first call, so another file's static initialiser can already
// use them.
std::mutex& noticeMutex() {
    static std::mutex m;
    return m;
}
std::vector<bool>& notices() {
    static std::vector<bool> n;
    return n;
}
std::vector<std::pair<int, Application::PauseListener>>& listenerList() {
    static std::vector<std::pair<int, Application::PauseListener>> l;
    return l;
}
int nextListenerId = 1;
// Taken as the program's statics are made, just before main.
std::chrono::steady_clock::time_point launchTime = std::chrono::steady_clock::now();
}  // namespace

std::chrono::steady_clock::time_point Application::launched() { return launchTime; }
void Application::markLaunch() { launchTime = std::chrono::steady_clock::now(); }

void Application::notifyPause(bool paused) {
    std::lock_guard lock(noticeMutex());
    notices().push_back(paused);
}

int Application::addPauseListener(PauseListener listener) {
    std::lock_guard lock(noticeMutex());
    const int id = nextListenerId++;
    listenerList().emplace_back(id, std::move(listener));
    return id;
}

void Application::removePauseListener(int id) {
    std::lock_guard lock(noticeMutex());
    std::erase_if(listenerList(), [id](auto& entry) { return entry.first == id; });
}

std::vector<bool> Application::takeNotices() {
    std::lock_guard lock(noticeMutex());
    return std::exchange(notices(), {});
}

// Returns a copy, so the caller can run listeners with the mutex released; one that adds or
// removes listeners would otherwise lock it twice.
std::vector<std::pair<int, Application::PauseListener>> Application::listeners() {
    std::lock_guard lock(noticeMutex());
    return listenerList();
}

// Undelivered notices are dropped, but registered listeners stay.
void Application::reset() {
    quitRequested_ = false;
    sleepTimeout_ = kSystemSetting;
    paused_ = false;
    covered_ = false;
    std::lock_guard lock(noticeMutex());
    notices().clear();
}

}  // namespace pk

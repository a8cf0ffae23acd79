#include "platform/engine/Appearance.h"

#include <utility>
#include <vector>

namespace pk {

namespace {
std::vector<std::pair<int, Appearance::Listener>>& listenerList() {
    static std::vector<std::pair<int, Appearance::Listener>> l;
    return l;
}
int nextListenerId = 1;
}  // namespace

void Appearance::setHighContrast(bool on) {
    if (on == highContrast_) return;
    highContrast_ = on;
    ++serial_;
    // A copy: a listener may add or remove listeners as it runs.
    const auto listeners = listenerList();
    for (const auto& [id, listener] : listeners) listener();
}

int Appearance::addListener(Listener listener) {
    const int id = nextListenerId++;
    listenerList().emplace_back(id, std::move(listener));
    return id;
}

void Appearance::removeListener(int id) {
    std::erase_if(listenerList(), [id](const auto& entry) { return entry.first == id; });
}

// A new engine starts in the plain look; its listeners stay, as they belong to no scene.
void Appearance::reset() {
    if (highContrast_) ++serial_;
    highContrast_ = false;
}

}  // namespace pk

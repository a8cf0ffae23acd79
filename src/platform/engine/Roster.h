#pragma once
#include <algorithm>
#include <vector>

#include "platform/engine/Ref.h"

namespace pk {

// The few live components of one kind that a system reads directly (the cameras, the
// listener), in the order they joined: they join when enabled and leave when disabled, so no
// reader scans every component. Held as handles: one destroyed with its engine drops out.
template <class T>
class Roster {
public:
    void join(T& member) {
        if (std::find(members_.begin(), members_.end(), Ref<T>(&member)) == members_.end()) members_.emplace_back(&member);
    }
    void leave(T& member) { std::erase(members_, Ref<T>(&member)); }
    // The members still there, oldest first.
    const std::vector<Ref<T>>& members() {
        std::erase_if(members_, [](const Ref<T>& m) { return !m; });
        return members_;
    }

private:
    std::vector<Ref<T>> members_;
};

}  // namespace pk

/*
 * Gives each visual an integer handle to a slot in one shared table, and reuses freed slots.
 */
#include "platform/visual/RenderWorld.h"

#include "platform/visual/Visual.h"

namespace pk {

RenderWorld& RenderWorld::shared() {
    static RenderWorld world;
    return world;
}

int RenderWorld::add(Visual& visual) {
    int handle;
    if (!free_.empty()) {
        handle = free_.back();
        free_.pop_back();
    } else {
        handle = static_cast<int>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[static_cast<std::size_t>(handle)];
    e.visual = &visual;
    // Changes with each new occupant, which tells apart visuals that had the same handle.
    ++e.generation;
    ++count_;
    return handle;
}

void RenderWorld::remove(int handle) {
    if (handle < 0 || handle >= static_cast<int>(entries_.size())) return;
    Entry& e = entries_[static_cast<std::size_t>(handle)];
    // Without this, a second remove would list the slot twice and two visuals could share it.
    if (!e.visual) return;  // already free
    e.visual = nullptr;
    free_.push_back(handle);
    --count_;
}

}  // namespace pk

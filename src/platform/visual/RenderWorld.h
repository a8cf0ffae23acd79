#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/Ref.h"

namespace pk {

class Visual;

// The visuals there are to draw, each under a handle: a visual joins when it goes live
// (enabled on an active object) and leaves when it stops (disabled, its object deactivated or
// destroyed). A renderer walks these entries, never the components, keeps what it made of
// each entry by handle, and works an entry out again only when its visual or its transform
// was marked changed. A handle freed and given again gets a new generation, so a renderer
// knows the entry it kept is another visual's now. No GL here: headless builds fill it too and
// draw nothing.
class RenderWorld {
public:
    struct Entry {
        Ref<Visual> visual;           // empty: a free slot
        std::uint32_t generation = 0;  // counts the visuals this slot has held
    };

    static RenderWorld& shared();

    // The new entry's handle.
    int add(Visual& visual);
    void remove(int handle);

    const std::vector<Entry>& entries() const { return entries_; }
    int count() const { return count_; }

private:
    std::vector<Entry> entries_;
    std::vector<int> free_;
    int count_ = 0;
};

}  // namespace pk

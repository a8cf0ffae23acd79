/*
 * Counts forced canvas updates and layout rebuilds in two counters shared by the whole program. A
 * rebuild also raises the box's own forcedRebuilds, which resetCounts leaves as it is.
 */
#include "platform/ui/Layout.h"

#include <atomic>

#include "platform/ui/RectTransform.h"

namespace pk {

namespace {
std::atomic<int> canvasUpdateCount{0};
std::atomic<int> layoutRebuildCount{0};
}  // namespace

void Layout::forceUpdateCanvases() { ++canvasUpdateCount; }

void Layout::forceRebuildLayoutImmediate(RectTransform& rect) {
    ++rect.forcedRebuilds;
    ++layoutRebuildCount;
}

int Layout::canvasUpdates() { return canvasUpdateCount; }
int Layout::layoutRebuilds() { return layoutRebuildCount; }

void Layout::resetCounts() {
    canvasUpdateCount = 0;
    layoutRebuildCount = 0;
}

}  // namespace pk

#pragma once

namespace pk {

class RectTransform;

// Forced layout passes. Headless there is nothing to lay out, so each call is only counted:
// screens that must measure text right after changing it call these, and tests check they did.
class Layout {
public:
    static void forceUpdateCanvases();
    static void forceRebuildLayoutImmediate(RectTransform& rect);

    static int canvasUpdates();
    static int layoutRebuilds();
    static void resetCounts();
};

}  // namespace pk

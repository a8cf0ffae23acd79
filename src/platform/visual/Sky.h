#pragma once
#include "platform/engine/Math.h"

namespace pk {

// The sky a world is drawn under: its linear colours straight up, at the horizon and below it
// (they light the world as well as fill the background), and how thick the haze is that fades
// the distance into it.
struct SkyLook {
    Vec3 top{0.10f, 0.27f, 0.68f};
    Vec3 horizon{0.58f, 0.67f, 0.78f};
    Vec3 ground{0.16f, 0.19f, 0.13f};
    float haze = 0.0045f;  // per metre
};

// The sky of each appearance, given by the game's looks; the renderer reads the one of the
// look the player asked for (Appearance) every frame, so a switch shows at the next frame.
class Sky {
public:
    // Until installed, both are the built-in SkyLook.
    static void install(SkyLook plain, SkyLook highContrast);
    static const SkyLook& active();
};

}  // namespace pk

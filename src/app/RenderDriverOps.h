#pragma once

namespace pk {
class Renderer;
class UiScreen;
}  // namespace pk

namespace app {
class Driver;

// The driver's "screenshot", "quality", "tap", "touch" and "rect" ops. Positions are the drawn
// picture's pixels; `renderer` is null when the game runs headless (taps and rects still
// work, on a screen of the --window size; screenshots answer an error).
void installRenderOps(Driver& driver, pk::Renderer* renderer, pk::UiScreen& screen);

}  // namespace app

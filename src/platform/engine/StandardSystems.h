#pragma once

namespace pk {

class Engine;

// Installs the systems every build runs, headless or windowed, each in its phase: physics
// (physics step); input actions, localisation and animators (animate, in that order); the
// audio model (audio). The windowed build then adds its renderer and sound output.
void installStandardSystems(Engine& engine);

}  // namespace pk

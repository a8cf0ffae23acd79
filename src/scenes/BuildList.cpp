#include "scenes/BuildList.h"

#include "platform/engine/Engine.h"

namespace scenes {

void registerBuildList(pk::Engine& engine) {
    engine.addScene("Splash", nullptr);
    engine.addScene("MainMenu", nullptr);
}

void makeLongLivedServices() {}

}  // namespace scenes

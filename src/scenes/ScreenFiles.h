#pragma once
#include <memory>
#include <string>

#include "platform/anim/AnimatorController.h"

// Where the game's screen files live and which component types they may name.
namespace scenes {

// data/screens/<name>.json; registers the screen types first.
std::string screenPath(const std::string& name);
// data/ui/Icons.json: the icons the screens' pictures name.
std::string iconsPath();

// The animator graph in data/anims/<name>.json (read once). A damaged file is logged and
// gives an empty graph of that name: the animator then stands still.
std::shared_ptr<const pk::AnimatorController> animatorGraph(const std::string& name);

// Registers every component type the screen files make by name (once; cheap after that).
void registerScreenTypes();

}  // namespace scenes

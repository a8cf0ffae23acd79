#pragma once
#include <string>

// Where the game's screen files live and which component types they may name.
namespace scenes {

// data/screens/<name>.json; registers the screen types first.
std::string screenPath(const std::string& name);

// Registers every component type the screen files make by name (once; cheap after that).
void registerScreenTypes();

}  // namespace scenes

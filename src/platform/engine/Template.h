#pragma once
#include <functional>
#include <string>

namespace pk {

class SceneObject;

// Builds a scene object tree: `build` fills in a fresh root object named `name`
// (components, fields, children). Instantiating runs it under a parent.
struct Template {
    std::string name;
    std::function<void(SceneObject& root)> build;

    explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace pk

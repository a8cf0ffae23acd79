#pragma once
#include <memory>
#include <string>
#include <vector>

namespace pk {

class SceneObject;

// A loaded scene: its root objects, its name and build index. Objects kept across scene
// changes live in the engine's kept scene (build index -1, name "Kept").
class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    // A root object by exact name (inactive ones too), or nullptr.
    SceneObject* root(const std::string& name) const;
    // An object by path from a root ("Canvas/Panel/Button"), inactive ones too.
    SceneObject* find(const std::string& path) const;
    std::size_t objectCount() const;

private:
    friend class SceneObject;
    friend class Engine;

    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace pk

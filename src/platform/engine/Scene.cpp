/*
 * Finds objects by root name or slash path and counts them, walking the roots the scene owns and
 * their children.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/SceneObject.h"

namespace pk {

// Defined here because destroying roots_ needs the complete SceneObject, which the header only
// declares.
Scene::~Scene() = default;

SceneObject* Scene::root(const std::string& name) const {
    for (auto& r : roots_)
        if (r->name == name && !r->destroyPending()) return r.get();
    return nullptr;
}

SceneObject* Scene::find(const std::string& path) const {
    const std::size_t slash = path.find('/');
    SceneObject* r = root(path.substr(0, slash));
    // For "Canvas/Panel" the root is "Canvas" and its own find() gets "Panel".
    if (!r || slash == std::string::npos) return r;
    return r->find(path.substr(slash + 1));
}

namespace {
std::size_t countTree(const SceneObject& o) {
    std::size_t n = 1;
    for (auto& c : o.children()) n += countTree(*c);
    return n;
}
}  // namespace

std::size_t Scene::objectCount() const {
    std::size_t n = 0;
    for (auto& r : roots_) n += countTree(*r);
    return n;
}

}  // namespace pk

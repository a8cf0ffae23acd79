#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace pk {

class Scene;
class Engine;

// A node of a scene: name, tag, layer, static flag, active state, transform, components and
// children. Roots are owned by their scene, children by their parent, components by their object.
class SceneObject : public Object {
public:
    ~SceneObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool isStatic = false;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);
    // Counts the flips of this object's own active flag (see changeSerial for its children's view).
    std::uint64_t activeVersion() const { return activeVersion_; }

    SceneObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    SceneObject& child(std::size_t index) const { return *children_.at(index); }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    // Moves this object under `newParent` (nullptr: a root of its scene), keeping its world
    // pose unless told otherwise.
    void setParent(SceneObject* newParent, bool keepWorldPose = true);
    std::size_t siblingIndex() const;

    Scene* scene() const { return scene_; }
    // Names from the root down, joined by "/".
    std::string path() const;
    // A descendant by a relative path of names ("Panel/Button"); inactive ones too.
    SceneObject* find(const std::string& relativePath) const;
    // Asked to be destroyed at the end of this frame.
    bool destroyPending() const { return destroyPending_; }

    template <class T, class... Args>
    T& add(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "add<T>: T must be a component");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& component = *owned;
        attach(std::move(owned), typeRegistrar<T>());
        return component;
    }

    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> found;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) found.push_back(t);
        return found;
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* getInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = get<T>()) return t;
        for (auto& c : children_)
            if (T* t = c->getInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAllInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        collect<T>(found, includeInactive);
        return found;
    }
    template <class T>
    T* getInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->get<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Scene;
    friend class Component;

    explicit SceneObject(std::string objectName) : name(std::move(objectName)), transform_(*this) {}

    using Registrar = void (*)();
    template <class T>
    static Registrar typeRegistrar();
    void attach(std::unique_ptr<Component> component, Registrar registrar);

    template <class T>
    void collect(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : getAll<T>()) found.push_back(t);
        for (auto& c : children_) c->collect<T>(found, includeInactive);
    }

    std::unique_ptr<SceneObject> detach();  // from its parent or scene

    Transform transform_;
    bool activeSelf_ = true;
    std::uint64_t activeVersion_ = 0;
    bool born_ = false;  // its creation step has run (or was due while inactive)
    bool destroyPending_ = false;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Shows or hides a referenced object that may be unset or gone (scene data left empty).
inline void setActive(const Ref<SceneObject>& object, bool active) {
    if (object) object->setActive(active);
}

}  // namespace pk

#include "platform/engine/Registry.h"

template <class T>
pk::SceneObject::Registrar pk::SceneObject::typeRegistrar() {
    return &Registry::ensure<T>;
}

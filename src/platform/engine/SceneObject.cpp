/*
 * Keeps the ownership tree of a scene: each object sits in its parent's child list or, without a
 * parent, in its scene's root list, and parent_ and scene_ point back without owning. Moving an
 * object goes through detach, which hands over ownership, and setParent then files it in the new
 * list and updates scene_ through the whole subtree. The engine hears of a new component, and of
 * an activity change only when the effective state flips, after the tree already shows it.
 */
#include "platform/engine/SceneObject.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace pk {

// Left to the language, components_ would go before children_, as members die in reverse order of
// declaration.
SceneObject::~SceneObject() {
    // Children first, then components, so a component's destructor still sees its object.
    children_.clear();
    components_.clear();
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    const bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = active;
    ++activeVersion_;
    noteChange();
    noteTreeChange();
    // Under an inactive ancestor the effective state stays false either way, so only the flag and
    // its version change.
    if (parentActive)
        if (Engine* engine = Engine::currentOrNull()) engine->activationChanged(*this, active);
}

std::size_t SceneObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

// The caller takes ownership and must store the result, or the object dies with it. scene_ keeps
// its old value.
std::unique_ptr<SceneObject> SceneObject::detach() {
    transform_.moved();  // leaves its parent's count of fresh children; elsewhere its pose is another
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it == list.end()) return nullptr;
    std::unique_ptr<SceneObject> self = std::move(*it);
    list.erase(it);
    parent_ = nullptr;
    return self;
}

namespace {
// scene_ is private, so the member function passes in a lambda that may write it.
void setSceneOfTree(SceneObject& o, Scene* scene, void (*apply)(SceneObject&, Scene*)) {
    apply(o, scene);
    for (auto& c : o.children()) setSceneOfTree(*c, scene, apply);
}
}  // namespace

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    // Starting at newParent itself also refuses an object as its own parent; either case would
    // make a cycle of owners.
    for (SceneObject* p = newParent; p; p = p->parent_) {
        if (p == this) {
            Log::error("Cannot put \"" + name + "\" under its own descendant \"" + newParent->name + "\"");
            return;
        }
    }
    // Read before detaching, while the old ancestors still count.
    const bool wasActive = activeInHierarchy();
    const Vec3 worldPosition = transform_.position();
    const Quat worldRotation = transform_.rotation();
    const Vec3 worldScale = transform_.lossyScale();

    Scene* targetScene = newParent ? newParent->scene_ : scene_;
    std::unique_ptr<SceneObject> self = detach();
    if (!self) return;
    noteTreeChange();
    parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(std::move(self));
    else
        targetScene->roots_.push_back(std::move(self));
    setSceneOfTree(*this, targetScene, [](SceneObject& o, Scene* s) { o.scene_ = s; });

    if (keepWorldPose) {
        transform_.setPosition(worldPosition);
        transform_.setRotation(worldRotation);
        const Vec3 parentScale = newParent ? newParent->transform_.lossyScale() : Vec3(1.0f);
        // A world scale of 6 under a parent scale of 2 gives a local scale of 3.
        transform_.setLocalScale(worldScale / parentScale);
    }
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive)
        if (Engine* engine = Engine::currentOrNull()) engine->activationChanged(*this, nowActive);
}

std::string SceneObject::path() const {
    std::string result = name;
    for (const SceneObject* p = parent_; p; p = p->parent_) result = p->name + "/" + result;
    return result;
}

// For "Panel/Button", begin goes 0, 6, 13 and the loop ends past length 12. The first child with a
// matching name is taken without backtracking, so a later twin is not tried.
SceneObject* SceneObject::find(const std::string& relativePath) const {
    const SceneObject* at = this;
    std::size_t begin = 0;
    while (begin <= relativePath.size()) {
        const std::size_t end = std::min(relativePath.find('/', begin), relativePath.size());
        const std::string part = relativePath.substr(begin, end - begin);
        const SceneObject* next = nullptr;
        for (auto& c : at->children_)
            if (c->name == part && !c->destroyPending_) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        at = next;
        begin = end + 1;
    }
    return const_cast<SceneObject*>(at);
}

// Owner and list entry are set before the engine calls, so code run from them can already find the
// component on its object.
void SceneObject::attach(std::unique_ptr<Component> component, Registrar registrar) {
    registrar();
    component->owner_ = this;
    Component& c = *component;
    components_.push_back(std::move(component));
    Engine& engine = Engine::current();
    engine.registerComponent(c);
    engine.componentAttached(c);
}

}  // namespace pk

#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Contacts.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace pk {

class SceneObject;
class Transform;
class Engine;

// Gives a component class its registered type name (the name the automation driver,
// button bindings and animation events use).
#define PK_COMPONENT(Name)                                                                  \
public:                                                                                     \
    static constexpr const char* kTypeName = #Name;                                         \
    const char* typeName() const override { return kTypeName; }                             \
    unsigned frameSteps() const override {                                                  \
        using Self = std::remove_cvref_t<decltype(*this)>;                                  \
        return ::pk::frameStepsOf(&Self::fixedUpdate, &Self::update, &Self::lateUpdate);    \
    }                                                                                       \
                                                                                            \
private:

// A behaviour attached to a scene object. The engine calls its steps:
//   awake       once, when its object is first active (after the whole scene or template is built)
//   onEnable    each time it becomes live (enabled on an active object)
//   start       once, before its first physics step or frame callback
//   fixedUpdate each physics step; update each frame; lateUpdate after every update
//   onDisable   each time it stops being live; onDestroy once, when destroyed
class Component : public Object {
public:
    // The repeating steps a component class has (its own or a base's override), so the frame
    // visits only those that do something there.
    enum FrameStep : unsigned { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllSteps = 7 };

    ~Component() override;
    virtual const char* typeName() const = 0;
    virtual unsigned frameSteps() const { return kAllSteps; }

    SceneObject& object() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and awoken: its per-frame steps run.
    bool live() const { return live_; }
    bool started() const { return started_; }

    // Counts the changes marked on this component (a text, a colour, a look, a dent): a reader
    // that kept the count it last saw knows whether to read again. Setters mark; fields that
    // are written directly are not meant to be read that way.
    std::uint64_t version() const { return version_; }
    void markChanged();

protected:
    // For setters: takes `value` and marks the change, unless it equals what `field` holds.
    template <class V>
    void assignMarked(V& field, V value) {
        if (field == value) return;
        field = std::move(value);
        markChanged();
    }

public:

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool paused) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onTriggerEnter(const TriggerContact&) {}
    virtual void onTriggerStay(const TriggerContact&) {}
    virtual void onTriggerExit(const TriggerContact&) {}

    // Timed routines owned by this component. Starting runs the routine at once up to its
    // first wait. Stopping by name stops only this component's routines of that name.
    void startRoutine(const std::string& name, Routine routine);
    void startRoutine(Routine routine) { startRoutine(std::string(), std::move(routine)); }
    void stopRoutine(const std::string& name);
    void stopAllRoutines();
    int runningRoutines(const std::string& name) const;
    int runningRoutines() const;

private:
    friend class SceneObject;
    friend class Engine;

    SceneObject* owner_ = nullptr;
    std::size_t slot_ = 0;        // index in the engine's component list
    std::size_t stepSlots_[3]{};  // index in the engine's list of each repeating step
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    std::uint64_t version_ = 0;
    std::vector<std::shared_ptr<RoutineState>> routines_;
};

// Which of the three repeating steps a class overrides: a step it leaves alone is still
// Component's own, so its member pointer has Component's type.
template <class F, class U, class L>
constexpr unsigned frameStepsOf(F, U, L) {
    using Own = void (Component::*)();
    return (std::is_same_v<F, Own> ? 0u : Component::kFixedUpdate) | (std::is_same_v<U, Own> ? 0u : Component::kUpdate) |
           (std::is_same_v<L, Own> ? 0u : Component::kLateUpdate);
}

// Grows with every change marked on any component and every active flag flipped: a renderer
// that reads the same value twice knows nothing it draws was marked in between.
std::uint64_t changeSerial();
void noteChange();

// Grows with every change to the shape of the scene trees: an object made, destroyed,
// reparented, kept or its active flag flipped, a component added or destroyed. What is worked
// out from the trees alone (the UI's layout) is still good while it reads the same.
std::uint64_t treeSerial();
void noteTreeChange();

}  // namespace pk

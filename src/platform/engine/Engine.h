#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Names.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"

namespace pk {

// The frame's system phases, in the order the frame runs them (see Engine::frame):
//   physicsStep  each fixed step, after the per-step callbacks (frame step 3)
//   animate      after the routines (step 6)
//   audio        after the after-frame callbacks, so every sound the frame starts is in it (step 8)
//   draw         after the audio (step 8; the windowed build only)
enum class Phase { physicsStep, animate, audio, draw };
inline constexpr int kPhaseCount = 4;

// A package that takes part in the frame (physics, animators, sound, drawing), installed
// into the engine with the phase it runs in and owned by it.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Once per fixed step (dt = the fixed step) or per frame: animate gets the frame's scaled
    // time, audio and draw its unscaled time (sound and drawing go on while the game is paused).
    virtual void run(double dt) {}
    virtual void componentDestroyed(Component&) {}
};

// Which systems a new engine installs itself: the standard set every build runs (physics,
// animators, the audio model, input actions, localisation), or none (tests of the frame).
enum class Systems { standard, none };

// An asynchronous scene load: its progress reaches 1.0 over a few frames, then the switch.
struct AsyncLoad {
    int buildIndex = -1;
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
    int framesLeft = 3;
};

struct SceneEntry {
    int buildIndex;
    std::string name;
    std::function<void(Scene&)> build;
};

// Owns the scenes and runs the frame. One engine is current at a time (the game's, or a
// test's); the free functions below go through it.
class Engine {
public:
    explicit Engine(Systems systems = Systems::standard);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static Engine* currentOrNull() { return current_; }

    // --- scenes -----------------------------------------------------------------------
    // Adds a scene to the build list; its build index is its position in the list.
    int addScene(const std::string& name, std::function<void(Scene&)> build);
    const std::vector<SceneEntry>& buildList() const { return buildList_; }
    int buildIndexOf(const std::string& name) const;  // -1 when absent
    // Synchronous load: takes effect at the start of the next frame.
    bool loadScene(int buildIndex);
    bool loadScene(const std::string& name);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
    // Loads a scene now (outside a frame): start-up and tests.
    bool loadSceneNow(int buildIndex);
    Scene& activeScene() { return *active_; }
    const std::string& activeSceneName() const { return active_->name(); }
    int activeSceneIndex() const { return active_->buildIndex(); }
    Scene& keptScene() { return *kept_; }
    // Called after a scene's objects have run their creation steps, before their start steps.
    int onSceneLoaded(std::function<void(Scene&)> listener);
    void removeSceneLoaded(int id);

    // --- objects ----------------------------------------------------------------------
    SceneObject& create(const std::string& name, SceneObject* parent = nullptr);
    // Builds the template under `parent` (nullptr: a root of the active scene) and runs the
    // creation steps of the new objects once the whole tree exists.
    SceneObject& instantiate(const Template& tmpl, SceneObject* parent = nullptr);
    void destroy(SceneObject& object);  // at the end of the frame
    // At the end of the first frame at least `seconds` of scaled time from now, whatever
    // happens to the object that asked for it.
    void destroy(SceneObject& object, double seconds);
    void destroy(Component& component);
    void keep(SceneObject& object);     // survives scene changes
    // Active objects of the active and kept scenes, by exact name / exact tag.
    SceneObject* find(const std::string& name) const;
    SceneObject* findWithTag(const std::string& tag) const;
    std::vector<SceneObject*> findAllWithTag(const std::string& tag) const;
    // An object by path from a root, in the active scene then the kept one; inactive too.
    SceneObject* findPath(const std::string& path) const;
    // Every live instance of a component type (inactive objects' components too when asked).
    template <class T>
    std::vector<T*> all(bool includeInactive = false) const {
        std::vector<T*> found;
        for (Component* c : components_)
            if (c && !c->destroyed_ && (includeInactive || c->live_))
                if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
        return found;
    }
    std::vector<Component*> componentsNamed(const std::string& typeName, bool includeInactive = true) const;

    // Object creation inside a build (scene load, template) defers the creation steps.
    void beginBuild();
    void endBuild();

    // --- frame ------------------------------------------------------------------------
    void frame(double dt);
    std::int64_t framesRun() const { return framesRun_; }
    // Wall-clock seconds spent in the fixed steps (start steps due, per-step callbacks, the
    // physics phase with its contact and trigger callbacks), for benchmarks.
    double stepSeconds() const { return stepSeconds_; }

    // Runs `task` on the main thread at the start of the next frame. Any thread.
    static void post(std::function<void()> task);

    // --- holding the game -------------------------------------------------------------
    // The game is held while the application is in the background and while any of these
    // tests says so (each asked once a frame, after the notices): no physics step runs and no
    // scaled time passes (routines waiting on it, the animators, every clock read from
    // deltaTime stand still), and the active scene's components get no per-step, per-frame or
    // after-frame call and their frame waits wait on. What is kept across scenes (services,
    // an advert's overlay) and the engine systems go on. The time scale is left as it is.
    int addHold(std::function<bool()> holds);
    void removeHold(int id);
    bool held() const { return held_; }

    // --- systems ----------------------------------------------------------------------
    // Installs a system to run in `phase`, after the systems already in that phase; it is
    // found again by T. Installing a second T is a programming error (logic_error). A system
    // installed during a frame joins its phase from the next time the phase runs.
    template <class T>
    T& install(std::unique_ptr<T> system, Phase phase) {
        T* s = system.get();
        adopt(typeid(T), std::move(system), phase);  // refuses an empty one before we look at it
        return *s;
    }
    // The installed T; logic_error when there is none.
    template <class T>
    T& system() const {
        EngineSystem* s = findSystem(typeid(T));
        if (!s) throw std::logic_error(std::string("no system installed for ") + typeid(T).name());
        return static_cast<T&>(*s);
    }
    template <class T>
    T* findSystem() const {
        return static_cast<T*>(findSystem(typeid(T)));
    }

    // --- internals used by SceneObject, Component and the routine waits ----------------
    void registerComponent(Component& c);
    void componentAttached(Component& c);
    void activationChanged(SceneObject& object, bool nowActive);
    void enableChanged(Component& c);
    void scheduleSeconds(std::shared_ptr<RoutineState> state, double seconds);
    void scheduleNextFrame(std::shared_ptr<RoutineState> state);
    void scheduleEndOfFrame(std::shared_ptr<RoutineState> state);
    void resume(const std::shared_ptr<RoutineState>& state);
    std::shared_ptr<RoutineState> startRoutine(Component& owner, const std::string& name, Routine routine);
    // Runs a component step, logging what it throws instead of ending the frame.
    template <class F>
    void guarded(Component& c, const char* step, F&& f);

private:
    void applySceneChange();
    void switchTo(int buildIndex);
    void teardown(SceneObject& object);  // runs deactivation and destruction steps
    void bringToLife(SceneObject& object);
    void runStarts();
    void deliverPauseNotices();
    void drainPosted();
    void runDestroys();
    void forEachLive(int list, void (Component::*step)(), const char* name);
    void decideHold();
    bool heldHere(const Component* c) const;  // a component of the held scene
    void forget(Component& c);  // out of the component lists, once destroyed
    void compactLists();
    void resumeTimed();
    void logFailure(Component* c, const char* step, const std::string& what);
    void adopt(std::type_index type, std::unique_ptr<EngineSystem> system, Phase phase);
    EngineSystem* findSystem(std::type_index type) const;
    void runPhase(Phase phase, double dt);
    void tellSystemsDestroyed(Component& c);

    static inline Engine* current_ = nullptr;
    Engine* previous_ = nullptr;

    std::vector<SceneEntry> buildList_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> kept_;
    int pendingLoad_ = -1;
    std::vector<std::shared_ptr<AsyncLoad>> asyncLoads_;
    std::vector<std::pair<int, std::function<void(Scene&)>>> loadedListeners_;
    int nextListenerId_ = 1;

    std::vector<Component*> components_;  // creation order; null once destroyed
    std::size_t deadComponents_ = 0;
    // The components with a per-step, per-frame and after-frame step, in creation order
    // (null once destroyed): the frame visits only these.
    std::vector<Component*> steppers_[3];
    std::vector<Ref<Component>> startQueue_;
    int buildDepth_ = 0;
    std::vector<Ref<SceneObject>> unborn_;
    std::vector<Ref<SceneObject>> destroyQueue_;
    struct DelayedDestroy {
        Ref<SceneObject> object;
        double due = 0.0;  // scaled time
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Ref<Component>> componentDestroyQueue_;

    struct TimedWait {
        double wake;
        std::uint64_t order;
        std::int64_t frame;
        std::shared_ptr<RoutineState> state;
        bool operator>(const TimedWait& o) const { return wake != o.wake ? wake > o.wake : order > o.order; }
    };
    std::priority_queue<TimedWait, std::vector<TimedWait>, std::greater<TimedWait>> timed_;
    std::uint64_t waitOrder_ = 0;
    struct FrameWait {
        std::int64_t frame;
        std::shared_ptr<RoutineState> state;
    };
    void resumeFrameWaits(std::vector<FrameWait>& list, std::int64_t before);
    std::vector<FrameWait> nextFrameWaits_;
    std::vector<FrameWait> endOfFrameWaits_;

    std::vector<std::pair<int, std::function<bool()>>> holds_;
    int nextHoldId_ = 1;
    bool held_ = false;

    double stepAccumulator_ = 0.0;
    double stepSeconds_ = 0.0;
    std::int64_t framesRun_ = 0;

    struct InstalledSystem {
        std::type_index type;
        std::unique_ptr<EngineSystem> system;
    };
    std::vector<InstalledSystem> systems_;             // installation order
    std::vector<EngineSystem*> phases_[kPhaseCount];  // each phase's systems, in order
};

// --- the game's short forms --------------------------------------------------------------
inline SceneObject& create(const std::string& name, SceneObject* parent = nullptr) {
    return Engine::current().create(name, parent);
}
inline SceneObject& instantiate(const Template& tmpl, SceneObject* parent = nullptr) {
    return Engine::current().instantiate(tmpl, parent);
}
template <class F>
void Engine::guarded(Component& c, const char* step, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        logFailure(&c, step, e.what());
    } catch (...) {
        logFailure(&c, step, "unknown exception");
    }
}

// Opens a build for its lifetime, so the new objects' creation steps run once every field
// is wired (and the build closes even when a builder throws).
struct BuildScope {
    BuildScope() { Engine::current().beginBuild(); }
    ~BuildScope() { Engine::current().endBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

inline void destroy(SceneObject& object) { Engine::current().destroy(object); }
inline void destroy(SceneObject& object, double seconds) { Engine::current().destroy(object, seconds); }
inline void destroy(Component& component) { Engine::current().destroy(component); }
inline void keep(SceneObject& object) { Engine::current().keep(object); }
inline SceneObject* find(const std::string& name) { return Engine::current().find(name); }
inline SceneObject* findWithTag(const std::string& tag) { return Engine::current().findWithTag(tag); }
template <class T>
T* findComponent() {
    auto found = Engine::current().all<T>();
    return found.empty() ? nullptr : found.front();
}

}  // namespace pk

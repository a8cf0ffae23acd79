#pragma once
#include <cstdint>

namespace pk {

// The frame's clock, set by the engine. Scaled values follow the time scale; during a
// physics step deltaTime() answers the fixed step, as per-step code expects.
class Time {
public:
    static constexpr double kFixedStep = 0.02;

    static double timeScale() { return scale_; }
    static void setTimeScale(double scale);
    static double deltaTime() { return inFixedStep_ ? kFixedStep : delta_; }
    static double unscaledDeltaTime() { return unscaledDelta_; }
    static double fixedDeltaTime() { return kFixedStep; }
    static double time() { return time_; }                   // scaled seconds since the engine began
    static double unscaledTime() { return unscaledTime_; }
    static std::int64_t frameCount() { return frames_; }     // frames begun so far
    static std::int64_t stepCount() { return steps_; }       // physics steps run so far
    static bool inFixedStep() { return inFixedStep_; }
    // How far the frame is into the next physics step (0..1): the share by which drawn poses
    // are blended from the latest step's start to its end.
    static double stepFraction() { return stepFraction_; }
    // The game is held (see Engine::addHold): no game time passes this frame.
    static bool held() { return held_; }

private:
    friend class Engine;
    static void reset();

    static inline double scale_ = 1.0;
    static inline double delta_ = 0.0;
    static inline double unscaledDelta_ = 0.0;
    static inline double time_ = 0.0;
    static inline double unscaledTime_ = 0.0;
    static inline std::int64_t frames_ = 0;
    static inline std::int64_t steps_ = 0;
    static inline bool inFixedStep_ = false;
    static inline double stepFraction_ = 0.0;
    static inline bool held_ = false;
};

}  // namespace pk

#pragma once
#include "platform/engine/Coroutine.h"
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace pk {

class Component;

// Shared between a running routine, its owner and the waits it sits in. A wait that
// outlives the routine finds it done and drops it.
struct RoutineState {
    std::coroutine_handle<> handle;
    Component* owner = nullptr;  // cleared when the owner stops it
    std::string name;
    bool running = false;        // inside resume(): stopping only asks
    bool stopRequested = false;
    bool done = false;

    ~RoutineState() { destroyFrame(); }
    void destroyFrame() {
        if (handle) {
            auto h = handle;
            handle = nullptr;
            h.destroy();
        }
    }
};

// A timed routine: a C++20 coroutine that waits in scaled game time (`co_await seconds(1.5)`),
// for the next frame or for the end of the frame, and resumes on the main thread.
// It does nothing until a component starts it (`startRoutine`).
class Routine {
public:
    struct promise_type {
        std::weak_ptr<RoutineState> state;
        std::exception_ptr failure;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, nullptr); }

private:
    Handle handle_;
};

namespace detail {
// Implemented by the engine's routine scheduler.
void scheduleSeconds(std::coroutine_handle<Routine::promise_type> h, double seconds);
void scheduleNextFrame(std::coroutine_handle<Routine::promise_type> h);
void scheduleEndOfFrame(std::coroutine_handle<Routine::promise_type> h);
}  // namespace detail

struct WaitSeconds {
    double duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const { detail::scheduleSeconds(h, duration); }
    void await_resume() const noexcept {}
};
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const { detail::scheduleNextFrame(h); }
    void await_resume() const noexcept {}
};
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const { detail::scheduleEndOfFrame(h); }
    void await_resume() const noexcept {}
};

// Waits this many seconds of scaled game time (a time scale of 0 freezes the wait).
inline WaitSeconds seconds(double s) { return {s}; }
inline WaitNextFrame nextFrame() { return {}; }
inline WaitEndOfFrame endOfFrame() { return {}; }

}  // namespace pk

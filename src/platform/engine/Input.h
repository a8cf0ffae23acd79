#pragma once
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace pk {

struct Touch {
    int id = 0;
    Vec2 position{0.0f};
};

// Input state of the frame. The window or the automation driver sets the raw state at any
// time; the engine latches it once per frame, so every component sees the same values. A key
// or the pointer pressed and let go between two latches is seen held for one frame, as a quick
// tap or click must act.
class Input {
public:
    // Raw state (what the device says now).
    static void setPointer(bool held, Vec2 position = Vec2(0.0f));
    static void setKey(const std::string& key, bool held);
    static void setTouches(std::vector<Touch> touches);
    static void releaseAll();

    // The frame's latched state.
    static bool pointerHeld() { return pointerHeld_ && !pointerTaken_; }
    static bool pointerDown() { return pointerHeld() && !pointerWasHeld_; }  // pressed this frame
    static bool pointerUp() { return !pointerHeld_ && pointerWasHeld_; }
    static Vec2 pointerPosition() { return pointerPosition_; }
    static int touchCount() { return static_cast<int>(touches_.size()); }
    static const std::vector<Touch>& touches() { return touches_; }
    static bool key(const std::string& key) { return keys_.count(key) > 0 && !takenKeys_.count(key); }
    static bool keyDown(const std::string& key) { return Input::key(key) && !previousKeys_.count(key); }
    static bool keyUp(const std::string& key) { return !keys_.count(key) && previousKeys_.count(key); }

    // The press going on now belongs to what lies over the game (an advert, a prompt): the
    // game sees the key or pointer let go until it is released and pressed again.
    static void takeKey(const std::string& key);
    static void takePointer();

private:
    friend class Engine;
    static void latch();
    static void reset();

    static inline bool rawPointer_ = false;
    static inline bool rawPointerPressed_ = false;  // pressed since the last latch
    static inline Vec2 rawPosition_{0.0f};
    static inline std::set<std::string> rawKeys_;
    static inline std::set<std::string> rawPressed_;  // pressed since the last latch
    static inline std::vector<Touch> rawTouches_;

    static inline bool pointerHeld_ = false;
    static inline bool pointerWasHeld_ = false;
    static inline Vec2 pointerPosition_{0.0f};
    static inline std::set<std::string> keys_;
    static inline std::set<std::string> previousKeys_;
    static inline std::set<std::string> takenKeys_;
    static inline bool pointerTaken_ = false;
    static inline std::vector<Touch> touches_;
};

}  // namespace pk

#include "platform/engine/Input.h"

namespace pk {

void Input::setPointer(bool held, Vec2 position) {
    if (held && !rawPointer_) rawPointerPressed_ = true;
    rawPointer_ = held;
    rawPosition_ = position;
}

void Input::setKey(const std::string& key, bool held) {
    if (held) {
        rawKeys_.insert(key);
        rawPressed_.insert(key);
    } else {
        rawKeys_.erase(key);
    }
}

void Input::takeKey(const std::string& key) {
    if (keys_.count(key) || rawKeys_.count(key)) takenKeys_.insert(key);
}

void Input::takePointer() {
    if (pointerHeld_ || rawPointer_ || rawPointerPressed_) pointerTaken_ = true;
}

void Input::setTouches(std::vector<Touch> touches) { rawTouches_ = std::move(touches); }

void Input::releaseAll() {
    rawPointer_ = false;
    rawPointerPressed_ = false;
    rawKeys_.clear();
    rawPressed_.clear();
    rawTouches_.clear();
}

void Input::latch() {
    pointerWasHeld_ = pointerHeld_;
    pointerHeld_ = rawPointer_ || rawPointerPressed_;  // a click between two frames is held for one
    rawPointerPressed_ = false;
    pointerPosition_ = rawPosition_;
    previousKeys_ = keys_;
    keys_ = rawKeys_;
    keys_.insert(rawPressed_.begin(), rawPressed_.end());
    // A taken press ends when its key or the pointer is let go, or the key is pressed anew.
    std::erase_if(takenKeys_, [](const std::string& k) { return !keys_.count(k) || rawPressed_.count(k); });
    rawPressed_.clear();
    if (!pointerHeld_) pointerTaken_ = false;
    touches_ = rawTouches_;
    // A held pointer is the first touch, as on a phone.
    if (pointerHeld_ && touches_.empty()) touches_.push_back(Touch{0, pointerPosition_});
}

void Input::reset() {
    releaseAll();
    rawPosition_ = Vec2(0.0f);
    pointerHeld_ = pointerWasHeld_ = false;
    pointerPosition_ = Vec2(0.0f);
    keys_.clear();
    previousKeys_.clear();
    takenKeys_.clear();
    pointerTaken_ = false;
    touches_.clear();
}

}  // namespace pk

#pragma once
#include <map>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UiLayout.h"

namespace pk {

class HoldButton;

// The screen the UI is laid out on and touched through: its size in pixels, its safe area,
// the layout of the moment, and what each finger is doing. A finger goes to the topmost
// shown widget under it that takes pointer input (a picture in front stops it); a button
// clicks when let go inside it, a hold button holds while pressed, sliders and scrollbars
// follow the finger, scroll views swipe, a drop-down opens its list and picks from it.
// Everything a finger does runs the widget's own events, the same the driver's press runs.
class UiScreen {
public:
    void setScreen(Vec2 pixels) { screen_ = pixels; }
    Vec2 screen() const { return screen_; }
    void setSafeInsets(const SafeInsets& insets) { safe_ = insets; }
    const SafeInsets& safeInsets() const { return safe_; }

    // Lays the UI out for the screen as it is now and returns it.
    const UiLayout& layout();
    const UiLayout& lastLayout() const { return layout_; }

    // Fingers (the mouse is finger 0). Positions in the drawn picture's pixels.
    void down(int finger, Vec2 at);
    void move(int finger, Vec2 at);
    void up(int finger, Vec2 at);
    // How far (reference units) a press inside a scroll view moves before it is a swipe.
    static constexpr float kSwipeSlop = 24.0f;

    // Every finger lifted without clicking (the window lost, the scene changed).
    void cancelAll();

    // The object a tap at `at` would reach (after bubbling to the widget that takes it), or
    // nullptr when nothing takes it.
    SceneObject* hit(Vec2 at);
    // The topmost shown object at `at` that stops a touch (before handing it up), or nullptr.
    SceneObject* topAt(Vec2 at);
    // The object drawn pressed now, and the open drop-down (nullptr when none).
    SceneObject* pressed() const;
    SceneObject* openDropdown() const;

private:
    enum class Kind { None, Button, Hold, Toggle, Slider, Scrollbar, Scroll, Dropdown, DropdownList };
    struct Finger {
        Kind kind = Kind::None;
        Ref<SceneObject> target;
        Vec2 start{0.0f};
        Vec2 last{0.0f};
        Vec2 startPosition{0.0f};  // a scroll view's normalised position when the swipe began
        Ref<SceneObject> holding;  // the hold button this finger keeps pressed, if any
    };
    static HoldButton* holdOf(SceneObject* object);
    static void letGo(Finger& f);
    static Kind kindOf(const SceneObject& object);
    void drag(Finger& f, Vec2 at);
    static void springBack(SceneObject& target);
    void publishPointer();
    void closeDropdown();

    Vec2 screen_{1280.0f, 720.0f};
    SafeInsets safe_;
    UiLayout layout_;
    std::map<int, Finger> fingers_;
    std::map<int, Vec2> positions_;
    Ref<SceneObject> openDropdown_;
};

}  // namespace pk

#pragma once
#include <functional>

namespace pk {

// How the player asked the game to look, held where both the UI's painter and the world's
// materials read it, so one switch restyles both at the very next frame with no scene
// change. Set it through setHighContrast (the player's switch, or the stored value as a
// scene loads); whatever restyles itself on a change listens here rather than watching the
// switch. Main thread only.
class Appearance {
public:
    static bool highContrast() { return highContrast_; }
    // Calls every listener, in the order they were added, when the value changes.
    static void setHighContrast(bool on);
    // Counts the changes so far: whatever caches a look compares it with the one it read.
    static unsigned serial() { return serial_; }

    using Listener = std::function<void()>;
    static int addListener(Listener listener);
    static void removeListener(int id);

private:
    friend class Engine;
    static void reset();

    static inline bool highContrast_ = false;
    static inline unsigned serial_ = 0;
};

}  // namespace pk

#pragma once
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Text.h"

// The level's countdown: starts at the first touch, pauses in the parking area and while the
// level is decided, and at time-up opens the lose screen itself (no revive on that path).
class TimerScript : public pk::Component {
    PK_COMPONENT(TimerScript)
public:
    static inline pk::Ref<TimerScript> Instance;

    pk::Ref<pk::Text> TimerHolder;  // its parent object is the timer panel
    float timeRemaining = 0.0f;     // seconds; counts down to 0 and below
    bool Win = false;               // the car stands in the parking area

    void start() override;
    void update() override;

    bool isTimeUp() const { return timeUp; }
    bool hasStarted() const { return start_; }

    // "{0:00}:{1:00}" with minutes = floor(t / 60) and seconds = floor(fmod(t, 60)).
    static std::string format(float t);

    static constexpr double kNoticeSeconds = 1.5;
    static constexpr float kBeepSeconds = 10.0f;  // the warning beeps' stretch at the end

    static void reflect(pk::Reflector<TimerScript>& r);

private:
    bool timeUp = false;
    bool start_ = false;  // the first touch has come ("start" would clash with the start step)

    void TimesUp();
    pk::Routine wait();
};

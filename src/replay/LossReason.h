#pragma once

// Why a level was lost, as the failure replay names it.
enum class LossReason {
    Unknown,  // ended from outside the car's rules (a test, a script)
    FellOff,
    Airborne,
    DeathFloor,
    Roof,
    Underside,
    Container,
    Damaged,
    TimeUp,
};

// The text key of the reason's words ("" for Unknown: no words to show).
const char* lossReasonKey(LossReason reason);

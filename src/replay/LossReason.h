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

// The name of the lose screen's "ReplayReason" child that says it in words ("" for Unknown:
// nothing to say).
const char* lossReasonName(LossReason reason);

/*
 * Maps each loss reason to the exact child name FailureReplay::begin looks for under its label; a
 * string changed here alone leaves that reason without words on the screen.
 */
#include "replay/LossReason.h"

const char* lossReasonName(LossReason reason) {
    switch (reason) {
        case LossReason::Unknown: return "";
        case LossReason::FellOff: return "FellOff";
        case LossReason::Airborne: return "Airborne";
        case LossReason::DeathFloor: return "DeathFloor";
        case LossReason::Roof: return "Roof";
        case LossReason::Underside: return "Underside";
        case LossReason::Container: return "Container";
        case LossReason::Damaged: return "Damaged";
        case LossReason::TimeUp: return "TimeUp";
    }
    return "";
}

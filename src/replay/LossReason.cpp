#include "replay/LossReason.h"

const char* lossReasonKey(LossReason reason) {
    switch (reason) {
        case LossReason::Unknown: return "";
        case LossReason::FellOff: return "replay.fellOff";
        case LossReason::Airborne: return "replay.airborne";
        case LossReason::DeathFloor: return "replay.deathFloor";
        case LossReason::Roof: return "replay.roof";
        case LossReason::Underside: return "replay.underside";
        case LossReason::Container: return "replay.container";
        case LossReason::Damaged: return "replay.damaged";
        case LossReason::TimeUp: return "replay.timeUp";
    }
    return "";
}

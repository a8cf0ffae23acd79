/*
 * Ends the level as lost on any physics step in which the roof volume overlaps a floor or
 * container, noting the reason first. A tag containing both words counts as a container.
 */
#include "level/CarRoofTrigger.h"

#include "level/UiManager.h"
#include "platform/engine/Log.h"
#include "replay/RunRecorder.h"

void CarRoofTrigger::onTriggerStay(const pk::TriggerContact& other) {
    pk::SceneObject* o = other.object.get();
    if (!o) return;
    if (!pk::contains(o->tag, "Floor") && !pk::contains(o->tag, "Container")) return;
    if (!UiManager::Instance) {
        pk::Log::error("The car is on its roof but the level has no flow to end");
        return;
    }
    RunRecorder::noteLoss(pk::contains(o->tag, "Container") ? LossReason::Container : LossReason::Roof);
    UiManager::Instance->GameOver(false);
}

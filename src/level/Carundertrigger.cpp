/*
 * Ends the level as lost when the underside volume enters an incline or container, noting the
 * reason first. A tag containing both words counts as a container.
 */
#include "level/Carundertrigger.h"

#include "level/UiManager.h"
#include "platform/engine/Log.h"
#include "replay/RunRecorder.h"

void Carundertrigger::onTriggerEnter(const pk::TriggerContact& other) {
    pk::SceneObject* o = other.object.get();
    if (!o) return;
    if (!pk::contains(o->tag, "Incline") && !pk::contains(o->tag, "Container")) return;
    if (!UiManager::Instance) {
        pk::Log::error("The car's underside is caught but the level has no flow to end");
        return;
    }
    RunRecorder::noteLoss(pk::contains(o->tag, "Container") ? LossReason::Container : LossReason::Underside);
    UiManager::Instance->GameOver(false);
}

#include "level/CarRoofTrigger.h"

#include "level/UiManager.h"
#include "platform/engine/Log.h"

void CarRoofTrigger::onTriggerStay(const pk::TriggerContact& other) {
    pk::SceneObject* o = other.object.get();
    if (!o) return;
    if (!pk::contains(o->tag, "Floor") && !pk::contains(o->tag, "Container")) return;
    if (!UiManager::Instance) {
        pk::Log::error("The car is on its roof but the level has no flow to end");
        return;
    }
    UiManager::Instance->GameOver(false);
}

#include "platform/engine/StandardSystems.h"

#include "platform/anim/AnimatorSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/input/InputActionSystem.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/physics/PhysicsWorld.h"

namespace pk {

// The one place that names the packages the engine runs; the engine itself knows none of them.
void installStandardSystems(Engine& engine) {
    engine.install(std::make_unique<PhysicsWorld>(), Phase::physicsStep);
    // Input actions first: the animators and texts of this frame see this frame's keys.
    engine.install(std::make_unique<input::InputActionSystem>(), Phase::animate);
    engine.install(std::make_unique<loc::LocalizationSettings>(), Phase::animate);
    engine.install(std::make_unique<AnimatorSystem>(), Phase::animate);
    engine.install(std::make_unique<AudioSystem>(), Phase::audio);
}

}  // namespace pk

#pragma once
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "world/BodyMesh.h"

// Dents a body's meshes where a hard enough collision touches it and plays a crash sound.
class Deform : public pk::Component {
    PK_COMPONENT(Deform)
public:
    float deformRadius = 0.2f;
    float maxDeform = 0.1f;
    float damageFalloff = 1.0f;
    float damageMultiplier = 1.0f;
    float minDamage = 1.0f;
    std::vector<pk::ClipRef> collisionSounds;
    std::vector<pk::Ref<BodyMesh>> filter;

private:
    std::vector<pk::Vec3> startingVerticies;
    std::vector<pk::Vec3> meshVerticies;

public:
    void start() override;
    void onCollisionEnter(const pk::Collision& collision) override;
    void UpdateMeshVerticies();

    static constexpr float kSoundVolume = 0.5f;
    // A crash this hard (N s: a 1.2-tonne car stopped from about 18 km/h) sounds at full
    // kSoundVolume; softer ones scale down with their impulse, to a tenth at least.
    static constexpr float kLoudImpulse = 6000.0f;
    static float crashVolume(float impulse);

    static void reflect(pk::Reflector<Deform>& r);
};

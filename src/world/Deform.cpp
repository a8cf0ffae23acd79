/*
 * Turns a collision's impulse into a crash sound and dents in the meshes listed in filter.
 * onCollisionEnter drops impulses at or below minDamage, plays a random clip, then copies each
 * mesh's vertices, moves those near the contacts and hands the result to BodyMesh::setVertices.
 * The two vertex members are scratch space, refilled for each mesh.
 */
#include "world/Deform.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"

namespace {
// Bounds x to [0, hi]; a negative bound from bad scene data gives hi rather than undefined behaviour.
float clampPush(float x, float hi) { return std::min(std::max(x, 0.0f), hi); }

std::mt19937& randomSource() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}
}  // namespace

void Deform::start() { pk::Log::info(object().path()); }

// An impulse of 3000 gives 0.5 and so a volume of 0.25; 300 gives 0.05, is raised to 0.1 and plays
// at 0.05, as does a non-finite impulse.
float Deform::crashVolume(float impulse) {
    return kSoundVolume * std::clamp(std::isfinite(impulse) ? impulse / kLoudImpulse : 0.0f, 0.1f, 1.0f);
}

void Deform::onCollisionEnter(const pk::Collision& collision) {
    const float impulse = glm::length(collision.impulse);
    if (impulse <= minDamage) return;

    // On an empty list size() - 1 would wrap round, so the pick needs this check.
    if (!collisionSounds.empty()) {
        std::uniform_int_distribution<std::size_t> pick(0, collisionSounds.size() - 1);
        const pk::ClipRef& clip = collisionSounds[pick(randomSource())];
        if (clip)
            pk::AudioSource::playClipAtPoint(clip, transform().position(), crashVolume(impulse));
        else
            pk::Log::error("A crash sound of \"" + object().path() + "\" has no clip");
    }

    for (const pk::Ref<BodyMesh>& meshRef : filter) {
        BodyMesh* mesh = meshRef.get();
        if (!mesh) {
            pk::Log::error("A mesh to dent on \"" + object().path() + "\" is missing");
            continue;
        }
        // Both copies start equal, so d0 below is how far this collision has moved a vertex.
        startingVerticies = mesh->vertices();
        meshVerticies = mesh->vertices();
        const std::size_t count = meshVerticies.size();
        for (const pk::ContactPoint& contact : collision.contacts) {
            const pk::Vec3 p = transform().inverseTransformPoint(contact.point);
            for (std::size_t v = 0; v < count; ++v) {
                const float d = glm::distance(meshVerticies[v], p);
                const float d0 = glm::distance(startingVerticies[v], meshVerticies[v]);
                // maxDeform is tested before the push, so a vertex just under it still takes a
                // full one.
                if (d < deformRadius && d0 < maxDeform) {
                    // With radius 0.2 and falloff 1, a vertex 0.05 away gets f = 0.75.
                    const float f = 1.0f - (d / deformRadius) * damageFalloff;
                    const pk::Vec3 push(clampPush(f * p.x, maxDeform), clampPush(f * p.y, maxDeform),
                                        clampPush(f * p.z, maxDeform));
                    meshVerticies[v] -= push * damageMultiplier;
                }
            }
        }
        mesh->setVertices(std::move(meshVerticies));  // the working copy is taken afresh next time
    }
}

// Kept for the scene data's bindings; the dents are written back as they are made.
void Deform::UpdateMeshVerticies() {}

void Deform::reflect(pk::Reflector<Deform>& r) {
    r.field("deformRadius", &Deform::deformRadius)
        .field("maxDeform", &Deform::maxDeform)
        .field("damageFalloff", &Deform::damageFalloff)
        .field("damageMultiplier", &Deform::damageMultiplier)
        .field("minDamage", &Deform::minDamage)
        .method("UpdateMeshVerticies", &Deform::UpdateMeshVerticies);
}

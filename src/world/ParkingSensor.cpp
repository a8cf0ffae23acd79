#include "world/ParkingSensor.h"

#include <algorithm>
#include <cmath>

#include "core/AudioManager.h"
#include "core/PlayerAids.h"
#include "platform/engine/Log.h"
#include "platform/engine/StoredSettings.h"
#include "platform/engine/Time.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/Vehicle.h"

namespace {
// Rays start this far out of the bumper, clear of the car's own body.
constexpr float kClearance = 0.02f;
// A hit on a face this close to level is the road rising, not an obstacle.
constexpr float kGroundNormalY = 0.7f;

bool partOf(const pk::SceneObject* object, const pk::SceneObject& car) {
    for (; object; object = object->parent())
        if (object == &car) return true;
    return false;
}
}  // namespace

float ParkingSensor::intervalFor(float metres) {
    const float t = std::clamp((metres - kContinuousMetres) / (kRangeMetres - kContinuousMetres), 0.0f, 1.0f);
    return kFastestInterval + (kSlowestInterval - kFastestInterval) * t;
}

void ParkingSensor::start() {
    source_ = object().get<pk::AudioSource>();
    if (!source_) pk::Log::error("ParkingSensor on " + object().path() + " has no audio source; it stays silent");
    if (source_ && (!beep || !tone)) {
        pk::Log::error("ParkingSensor on " + object().path() + " has no beep or tone clip; it stays silent");
        source_ = nullptr;
    }
    if (source_ && AudioManager::Instance && !source_->output) source_->output = AudioManager::Instance->Kestrel_Audio;
    sinceBeep_ = kSlowestInterval;  // the first beep comes as soon as something is in range
}

float ParkingSensor::measure() const {
    const pk::SceneObject* car = object().parent();
    if (!car) return -1.0f;
    if (const auto* vehicle = car->get<pk::Vehicle>(); vehicle && std::abs(vehicle->speedKmh()) > kActiveKmh) return -1.0f;
    const pk::Transform& frame = car->transform();
    auto& physics = pk::PhysicsWorld::current();
    float best = -1.0f;
    // One ray from a point just off the car's skin (car space) along a direction (car space).
    auto cast = [&](pk::Vec3 from, pk::Vec3 along) {
        const auto hit = physics.raycast(frame.transformPoint(from + along * kClearance), frame.rotation() * along, kRangeMetres);
        if (!hit || std::abs(hit->normal.y) > kGroundNormalY || partOf(hit->object.get(), *car)) return;
        const float metres = hit->distance + kClearance;
        if (best < 0.0f || metres < best) best = metres;
    };
    for (const float face : {frontBumper, rearBumper}) {
        const float sign = face >= 0.0f ? 1.0f : -1.0f;
        for (const float x : {-halfWidth, 0.0f, halfWidth}) cast(pk::Vec3(x, rayHeight, face), pk::Vec3(0, 0, sign));
        const float z = face - sign * kCornerInset;
        for (const float side : {-1.0f, 1.0f}) cast(pk::Vec3(side * sideFace, rayHeight, z), pk::Vec3(side, 0, 0));
    }
    return best;
}

void ParkingSensor::silence() {
    if (source_ && (holding_ || source_->isPlaying())) source_->stop();
    holding_ = false;
}

void ParkingSensor::update() {
    // The switch as it stands now: changed mid-level, it takes effect at once.
    if (const pk::StoredSettings* store = pk::StoredSettings::current()) enabledBySetting = switch_.on(*store);
    nearest = enabledBySetting ? measure() : -1.0f;
    interval = 0.0f;
    if (!source_) return;
    // Heard like the other game sounds: the sound switch mutes the effects source.
    if (AudioManager::Instance && AudioManager::Instance->audios.size() > 1 && AudioManager::Instance->audios[1])
        source_->mute = AudioManager::Instance->audios[1]->mute;
    // A level at silence on the car's mixer (the level is over, or the effects volume is 0):
    // nothing would be heard, so nothing is started.
    bool silenced = false;
    if (source_->output)
        for (const auto& [parameter, decibels] : source_->output->values()) silenced |= pk::AudioMixer::isSilent(decibels);
    if (nearest < 0.0f || silenced) {
        silence();
        sinceBeep_ = kSlowestInterval;
        return;
    }
    if (nearest <= kContinuousMetres) {
        if (!holding_) {
            source_->clip = tone;
            source_->loop = true;
            source_->play();
            holding_ = true;
        }
        return;
    }
    if (holding_) silence();
    interval = intervalFor(nearest);
    // Scaled time: a frozen game stops the beeping with everything else.
    sinceBeep_ += pk::Time::deltaTime();
    if (sinceBeep_ + 1e-6 >= interval) {
        source_->clip = beep;
        source_->loop = false;
        source_->play();
        sinceBeep_ = 0.0;
    }
}

void ParkingSensor::onDisable() { silence(); }

void ParkingSensor::reflect(pk::Reflector<ParkingSensor>& r) {
    r.field("frontBumper", &ParkingSensor::frontBumper)
        .field("rearBumper", &ParkingSensor::rearBumper)
        .field("halfWidth", &ParkingSensor::halfWidth)
        .field("sideFace", &ParkingSensor::sideFace)
        .field("rayHeight", &ParkingSensor::rayHeight)
        .field("enabledBySetting", &ParkingSensor::enabledBySetting)
        .field("nearest", &ParkingSensor::nearest)
        .field("interval", &ParkingSensor::interval);
}

#include "platform/audio/MixerOutput.h"

#include <chrono>
#include <thread>

#include "platform/engine/Log.h"

namespace pk {

namespace {
using Kind = SoundCommand::Kind;
}

void MixerOutput::send(const VoiceMixer::Command& command) {
    if (mixer_.push(command)) return;
    // Full: the audio thread empties it every buffer, so wait a little for room; a device
    // that stopped calling back costs a dropped command, not a hung game.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    ++queueWaits_;
    while (!mixer_.push(command)) {
        if (std::chrono::steady_clock::now() > giveUp) {
            if (!saidFull_) Log::error("The sound queue stays full: the audio device is not taking sound; dropping");
            saidFull_ = true;
            return;
        }
        // Asleep rather than spinning: on a phone's few cores a spinning game thread would
        // take the processor from the very callback it waits for.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

int MixerOutput::slotOf(std::uint32_t source) {
    if (auto it = slots_.find(source); it != slots_.end()) return it->second;
    std::uint16_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else if (nextSlot_ < VoiceMixer::kSources) {
        slot = nextSlot_++;
    } else {
        if (!saidSources_)
            Log::error("More than " + std::to_string(VoiceMixer::kSources) + " audio sources at once; the rest play silent");
        saidSources_ = true;
        return -1;
    }
    slots_.emplace(source, slot);
    return slot;
}

std::uint16_t MixerOutput::mixerIndex(const std::string& name) {
    for (std::size_t i = 0; i < mixerNames_.size(); ++i)
        if (mixerNames_[i] == name) return std::uint16_t(i);
    if (mixerNames_.size() >= VoiceMixer::kMixers) return 0;
    mixerNames_.push_back(name);
    return std::uint16_t(mixerNames_.size() - 1);
}

void MixerOutput::receive(const SoundCommand& c) {
    VoiceMixer::Command out{.kind = c.kind, .value = c.value, .position = c.position, .right = c.right};
    switch (c.kind) {
        case Kind::MixerLevel: {
            // Every exposed level of a mixer is a gain on what plays through it.
            auto& params = levels_[c.mixer];
            params[c.parameter] = c.value;
            float total = 0.0f;
            for (const auto& [name, db] : params) total += db;
            out.slot = mixerIndex(c.mixer);
            out.value = total;
            send(out);
            return;
        }
        case Kind::Listener:
        case Kind::GamePaused:
        case Kind::Background: send(out); return;
        case Kind::Release: {
            auto it = slots_.find(c.source);
            if (it == slots_.end()) return;
            out.slot = it->second;
            send(out);
            freeSlots_.push_back(it->second);
            slots_.erase(it);
            return;
        }
        default: break;
    }
    const int slot = slotOf(c.source);
    if (slot < 0) return;
    out.slot = std::uint16_t(slot);
    if (c.kind == Kind::Play || c.kind == Kind::OneShot) {
        out.sound = c.clip ? bank_.find(c.clip->name) : nullptr;
        if (!out.sound) return;
    }
    if (c.kind == Kind::Route) out.mixer = c.mixer.empty() ? 0 : mixerIndex(c.mixer);
    send(out);
}

}  // namespace pk

#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace pk {

// A mixing desk with named, exposed levels in decibels, each a gain on every source routed
// through the mixer. Shared by std::shared_ptr between the sources routed to it and the
// settings screen. -inf dB is accepted and kept as is; the output takes kSilenceDb and
// below as silence.
class AudioMixer {
public:
    static constexpr float kSilenceDb = -80.0f;

    explicit AudioMixer(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // Makes a level settable. Exposing a name again keeps its current value.
    void expose(const std::string& parameter, float defaultValue);
    bool isExposed(const std::string& parameter) const { return values_.count(parameter) > 0; }
    // False (and logged) for a name never exposed or a value that is not a number.
    bool setFloat(const std::string& parameter, float value);
    // False, leaving `out` alone, for a name never exposed.
    bool getFloat(const std::string& parameter, float& out) const;
    const std::map<std::string, float>& values() const { return values_; }
    // Goes up with every change of an exposed level, so the sound output hears of changes only.
    std::uint64_t version() const { return version_; }
    // True when the level counts as silent at the output.
    static bool isSilent(float decibels) { return !(decibels > kSilenceDb); }

private:
    std::string name_;
    std::map<std::string, float> values_;
    std::uint64_t version_ = 0;
};

}  // namespace pk

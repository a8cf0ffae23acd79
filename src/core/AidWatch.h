#pragma once
#include <optional>
#include <string>
#include <tuple>

#include "core/PlayerAids.h"

namespace pk {
class StoredSettings;
}

// One aid's switch as it stands now, for the parts that follow it while they run: a switch
// changed mid-level takes effect at the next look. The stored value is read again only when
// it changed, so a damaged one is logged once, not every frame.
class AidWatch {
public:
    explicit AidWatch(PlayerAids::Aid aid) : aid_(aid) {}

    bool on(const pk::StoredSettings& store);

private:
    PlayerAids::Aid aid_;
    std::optional<std::tuple<bool, int, float, std::string>> seen_;  // the stored value last read
    bool on_ = true;
};

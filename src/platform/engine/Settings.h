#pragma once
#include "platform/engine/StoredSettings.h"

namespace pk {

// The game's stored settings: the current store, or (when none has been set up, as in a
// test that forgot to) a memory-only store, so a read or write never goes nowhere.
StoredSettings& settings();

}  // namespace pk

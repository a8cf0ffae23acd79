/*
 * Keys a cached on/off answer on four readings of one stored entry, so a change of type counts
 * too.
 */
#include "core/AidWatch.h"

#include "platform/engine/StoredSettings.h"

bool AidWatch::on(const pk::StoredSettings& store) {
    const char* key = PlayerAids::key(aid_);
    auto stored = std::make_tuple(store.hasKey(key), store.getInt(key), store.getFloat(key), store.getString(key));
    // An empty seen_ equals no tuple, so the first call always evaluates.
    if (seen_ != stored) {
        seen_ = std::move(stored);
        on_ = PlayerAids::isOn(aid_, store);
    }
    return on_;
}

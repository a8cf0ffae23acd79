/*
 * Keeps a chosen index within a list of options; the setters and setOptions go through store,
 * which clamps the index and notifies only on a change.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"

namespace pk {

std::string Dropdown::captionText() const {
    return value_ >= 0 && value_ < static_cast<int>(options_.size()) ? options_[value_] : std::string();
}

int Dropdown::fit(int index) const {
    if (options_.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::store(int index, bool notify) {
    const int fitted = fit(index);
    if (fitted == value_) return;
    value_ = fitted;
    if (notify) onValueChanged.invokeAt("Dropdown on \"" + object().path() + "\"", value_);
}

void Dropdown::setValue(int index) { store(index, true); }
void Dropdown::setValueWithoutNotify(int index) { store(index, false); }

void Dropdown::setOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    // Only the index is compared: index 4 with three new options becomes 2 and notifies, while an
    // index that still fits stays silent even if its text differs.
    store(value_, true);
}

void Dropdown::addOptions(const std::vector<std::string>& more) {
    // Appending leaves the existing options at their indexes, so the choice needs no refitting.
    options_.insert(options_.end(), more.begin(), more.end());
}

void Dropdown::reflect(Reflector<Dropdown>& r) {
    r.field("value", &Dropdown::value_).field("options", &Dropdown::options_)
        .field("onValueChanged", &Dropdown::onValueChanged)
        .method("setValue", &Dropdown::setValue);
}

}  // namespace pk

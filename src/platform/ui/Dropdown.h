#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/ui/WidgetEvent.h"

namespace pk {

// A pick list. `value` is the index of the chosen option, kept within the options (0 when
// there are none); onValueChanged runs when the index changes.
class Dropdown : public Component {
    PK_COMPONENT(Dropdown)
public:
    bool interactable = true;
    WidgetEvent<int> onValueChanged;

    int value() const { return value_; }
    const std::vector<std::string>& options() const { return options_; }
    // The chosen option's text ("" when there are no options).
    std::string captionText() const;

    void setValue(int index);
    void setValueWithoutNotify(int index);
    // Replacing the options keeps the index if it still fits, else clamps it (and notifies).
    void setOptions(std::vector<std::string> options);
    void addOptions(const std::vector<std::string>& more);
    void clearOptions() { setOptions({}); }

    // Its list is open: a touch opened it; a pick, a touch elsewhere or hide() closes it.
    bool expanded() const { return expanded_; }
    void show() { assignMarked(expanded_, true); }
    void hide() { assignMarked(expanded_, false); }
    // A drop-down that goes out of sight takes its list with it.
    void onDisable() override { hide(); }

    static void reflect(Reflector<Dropdown>& r);

private:
    int fit(int index) const;
    void store(int index, bool notify);

    int value_ = 0;
    std::vector<std::string> options_;
    bool expanded_ = false;
};

}  // namespace pk

#pragma once
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

namespace pk::loc {

// Shows the active locale's text for `key` in the Text on its object, and again whenever the
// active locale changes. Where the table lacks the key (a damaged or incomplete table) the
// text the object was built with comes back, or the key itself when it was built empty; it
// is logged once (once more after setKey). An empty key leaves the text alone.
class LocalizedText : public Component {
    PK_COMPONENT(LocalizedText)
public:
    std::string key;

    void setKey(std::string newKey);
    // Writes the current text now (nothing before the package is initialised).
    void refresh();

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflector<LocalizedText>& r);

private:
    int listener_ = 0;
    std::string loggedMissing_;  // the key last reported as missing
    std::optional<std::string> built_;  // the text before the first lookup
};

}  // namespace pk::loc

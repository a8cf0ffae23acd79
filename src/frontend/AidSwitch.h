#pragma once
#include <optional>
#include <string>

#include "core/PlayerAids.h"
#include "platform/engine/Engine.h"

// A settings-dialog toggle for one of the player's aid switches (`aid`: its stored key, as
// "GuideLines"). The toggle on the same object shows the stored value each time the dialog
// opens, and its changes are stored at once through Switch.
class AidSwitch : public pk::Component {
    PK_COMPONENT(AidSwitch)
public:
    std::string aid;

    void onEnable() override;
    void Switch(bool on);

    static void reflect(pk::Reflector<AidSwitch>& r);

private:
    // The aid `aid` names; an unknown name is logged and switches nothing.
    std::optional<PlayerAids::Aid> named() const;
};

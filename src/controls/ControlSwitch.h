#pragma once
#include <string>

#include "platform/engine/Engine.h"

namespace pk {
class StoredSettings;
}

// An on/off choice of the "Controls and view" page stored as an int under `key` (1 on,
// 0 off) only once the player changes it; an absent key reads as `byDefault`. The toggle on
// the same object shows the stored choice each time the page opens.
class ControlSwitch : public pk::Component {
    PK_COMPONENT(ControlSwitch)
public:
    static constexpr const char* kTiltKey = "TiltSteer";  // absent: off (the layouts steer)
    static constexpr const char* kHapticsKey = "Haptics"; // absent: on

    std::string key;
    bool byDefault = false;

    void onEnable() override;
    void Switch(bool on);

    // The stored choice; a value other than 0 or 1 is logged and read as the default.
    static bool isOn(const std::string& key, bool byDefault, const pk::StoredSettings& store);
    static bool isOn(const std::string& key, bool byDefault);  // in the game's store
    static bool tiltOn();
    static bool hapticsOn();

    static void reflect(pk::Reflector<ControlSwitch>& r);
};

#pragma once
#include <string>

#include "platform/engine/Engine.h"

// A slider of the "Controls and view" page for one steering scheme's sensitivity or dead
// zone (`scheme`: "wheel", "arrows", "keys" or "tilt"; `part`: "sensitivity" or
// "deadZone"). It shows the stored value each time the page opens, and a move is stored at
// once (SteerFeel). The slider's range comes from the screen file.
class SteerFeelSlider : public pk::Component {
    PK_COMPONENT(SteerFeelSlider)
public:
    std::string scheme;
    std::string part;

    void onEnable() override;
    void Changed(float value);

    static void reflect(pk::Reflector<SteerFeelSlider>& r);

private:
    bool valid() const;  // logs what is wrong once
    mutable bool told_ = false;
};

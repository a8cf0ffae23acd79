#pragma once
#include "platform/engine/Component.h"

namespace pk {

// The short-lived object of AudioSource::playClipAtPoint: destroys its object once its
// source has stopped sounding.
class PointSound : public Component {
    PK_COMPONENT(PointSound)
public:
    void update() override;
};

}  // namespace pk

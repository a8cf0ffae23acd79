#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/ui/Color.h"

namespace pk {

// A whole texture on screen (camera previews, downloaded pictures), named rather than loaded.
class RawImage : public Component {
    PK_COMPONENT(RawImage)
public:
    std::string texture;
    Color color = Color::white();

    void setTexture(std::string name) { texture = std::move(name); }

    static void reflect(Reflector<RawImage>& r);
};

}  // namespace pk

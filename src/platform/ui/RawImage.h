#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/ui/Color.h"

namespace pk {

// A whole texture on screen (camera previews, downloaded pictures), named rather than loaded.
// Changed through its setters, which mark it changed for the renderer.
class RawImage : public Component {
    PK_COMPONENT(RawImage)
public:
    const std::string& texture() const { return texture_; }
    const Color& color() const { return color_; }
    void setTexture(std::string name) { assignMarked(texture_, std::move(name)); }
    void setColor(Color value) { assignMarked(color_, value); }

    static void reflect(Reflector<RawImage>& r);

private:
    std::string texture_;
    Color color_ = Color::white();
};

}  // namespace pk

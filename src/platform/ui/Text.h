#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/ui/Color.h"

namespace pk {

// A label. Headless it only holds what would be drawn. Every change goes through a setter,
// which marks the label changed for the renderer.
class Text : public Component {
    PK_COMPONENT(Text)
public:
    const std::string& text() const { return text_; }
    const Color& color() const { return color_; }
    int fontSize() const { return fontSize_; }

    void setText(std::string value) { assignMarked(text_, std::move(value)); }
    void setColor(Color value) { assignMarked(color_, value); }
    void setFontSize(int size);

    static void reflect(Reflector<Text>& r);

private:
    std::string text_;
    Color color_ = Color::black();
    int fontSize_ = 14;
};

}  // namespace pk

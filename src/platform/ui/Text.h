#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/ui/Color.h"

namespace pk {

// A label. Headless it only holds what would be drawn.
class Text : public Component {
    PK_COMPONENT(Text)
public:
    std::string text;
    Color color = Color::black();
    int fontSize = 14;

    void setText(std::string value) { text = std::move(value); }

    static void reflect(Reflector<Text>& r);
};

}  // namespace pk

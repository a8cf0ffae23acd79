#include "platform/ui/Text.h"

namespace pk {

void Text::reflect(Reflector<Text>& r) {
    r.field("text", &Text::text, &Text::setText)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .method("setText", &Text::setText);
}

}  // namespace pk

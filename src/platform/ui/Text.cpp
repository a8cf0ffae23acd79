#include "platform/ui/Text.h"

namespace pk {

void Text::reflect(Reflector<Text>& r) {
    r.field("text", &Text::text).field("fontSize", &Text::fontSize).method("setText", &Text::setText);
}

}  // namespace pk

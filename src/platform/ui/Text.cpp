/*
 * Checks the font size and registers the label's members by name. A size of zero or less is logged
 * and dropped before assignMarked, so the old size stays and no change is marked.
 */
#include "platform/ui/Text.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace pk {

void Text::setFontSize(int size) {
    if (size <= 0) {
        Log::error("Text on \"" + object().path() + "\": font size " + std::to_string(size) + " draws nothing; kept " +
                   std::to_string(fontSize_));
        return;
    }
    assignMarked(fontSize_, size);
}

void Text::reflect(Reflector<Text>& r) {
    r.field("text", &Text::text_, &Text::setText)
        .field("fontSize", &Text::fontSize_, &Text::setFontSize)
        .field("color", &Text::color_, &Text::setColor)
        .method("setText", &Text::setText)
        .method("setFontSize", &Text::setFontSize);
}

}  // namespace pk

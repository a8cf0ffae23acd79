/*
 * Registers texture and color by name together with their setters, which mark the component
 * changed.
 */
#include "platform/ui/RawImage.h"

namespace pk {

void RawImage::reflect(Reflector<RawImage>& r) {
    r.field("texture", &RawImage::texture_, &RawImage::setTexture)
        .field("color", &RawImage::color_, &RawImage::setColor)
        .method("setTexture", &RawImage::setTexture);
}

}  // namespace pk

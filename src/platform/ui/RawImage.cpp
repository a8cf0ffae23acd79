#include "platform/ui/RawImage.h"

namespace pk {

void RawImage::reflect(Reflector<RawImage>& r) {
    r.field("texture", &RawImage::texture).method("setTexture", &RawImage::setTexture);
}

}  // namespace pk

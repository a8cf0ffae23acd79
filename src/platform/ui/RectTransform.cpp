#include "platform/ui/RectTransform.h"

namespace pk {

void RectTransform::reflect(Reflector<RectTransform>& r) { r.field("forcedRebuilds", &RectTransform::forcedRebuilds); }

}  // namespace pk

#pragma once
#include "platform/render/UiPass.h"
#include "platform/ui/IconSet.h"

namespace pk {

// Draws an icon's shapes into the largest square centred in `r`. Shapes without a colour of
// their own take `tint`; those marked to turn go round the icon's centre by `turn` (-1 a
// quarter turn left, 1 a quarter turn right).
void paintIcon(UiPass& pass, const Icon& icon, const ScreenRect& r, Color tint, float turn = 0.0f);

}  // namespace pk

#pragma once
#include "platform/render/UiPass.h"
#include "platform/ui/IconSet.h"

namespace pk {

// The colours of the look an icon is drawn in, one for each tone a shape can take.
struct IconTones {
    Color text = Color::white();
    Color face = Color::white();
    Color outline = Color::white();
    Color shadow{0.0f, 0.0f, 0.0f, 0.35f};
};

// Draws an icon's shapes into the largest square centred in `r`. Shapes without a colour of
// their own take their tone of `tones`; those marked to turn go round the icon's centre by
// `turn` (-1 a quarter turn left, 1 a quarter turn right).
void paintIcon(UiPass& pass, const Icon& icon, const ScreenRect& r, const IconTones& tones, float turn = 0.0f);

}  // namespace pk

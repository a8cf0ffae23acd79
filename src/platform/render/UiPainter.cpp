#include "platform/render/UiPainter.h"

#include "platform/engine/Log.h"
#include "platform/render/IconPainter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiTheme.h"

namespace pk {

namespace {

// The role a widget names, "neutral" where it names none.
const std::string& roleOf(const std::string& named) {
    static const std::string neutral = "neutral";
    return named.empty() ? neutral : named;
}

// A box's drop shadow as its role lays it: `lift` scales the offset (a button held down sits
// lower on its shadow).
void shadowUnder(UiPass& pass, const ScreenRect& r, const UiRole& role, float radius, float s, float lift = 1.0f) {
    if (role.shadow.color.a <= 0.0f) return;
    pass.box(ScreenRect{r.x + role.shadow.offset.x * s * lift, r.y + role.shadow.offset.y * s * lift, r.w, r.h},
             role.shadow.color, radius, role.shadow.softness * s);
}

void outlineOf(UiPass& pass, const ScreenRect& r, const UiRole& role, float radius, float s) {
    if (role.outlineWidth > 0.0f && role.outline.a > 0.0f)
        pass.outline(r, role.outline, radius, std::max(2.0f, role.outlineWidth * s));
}

// Alpha is left alone, so a darkened or brightened face stays as opaque as it was. Factors above 1
// brighten, as for an open dropdown.
Color scaled(Color c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a}; }
// Pure white is read as a colour nobody chose, which lets the painter put its own in place.
bool isDefaultWhite(Color c) { return c == Color::white(); }

// The weights add up to 1, so white gives 1 and black 0.
float luminance(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

bool pressable(const Button* button, const HoldButton* hold) {
    return button ? button->interactable && button->enabled() : hold->interactable && hold->enabled();
}

// The look of a button (or pedal) as drawn now: the role it names, or "disabled" while it
// cannot be pressed. A pedal the first level's guide also listens to carries both; either
// may name the role.
const UiRole& buttonLook(const UiTheme& theme, const Button* button, const HoldButton* hold) {
    if (!pressable(button, hold)) return theme.role("disabled");
    return theme.role(roleOf(button && !button->role.empty() ? button->role : hold ? hold->role : ""));
}

// The look of the button `o` is on (itself or the nearest above it), or nullptr for none: a
// label or bare icon on a button sits on its role's face, so it takes the role's text colour.
const UiRole* lookOfButtonUnder(const UiTheme& theme, const SceneObject& o) {
    for (const SceneObject* at = &o; at; at = at->parent()) {
        const Button* button = at->get<Button>();
        const HoldButton* hold = at->get<HoldButton>();
        if (button || hold) return &buttonLook(theme, button, hold);
    }
    return nullptr;
}

}  // namespace

void UiPainter::paint(UiPass& pass, const UiLayout& layout, const SceneObject* pressed, const SceneObject* openDropdown) {
    // Read afresh each frame: a switch to high contrast shows at the next frame, and the
    // frame then differs from the one drawn, so it is drawn.
    const UiTheme& theme = UiTheme::active();
    for (const UiNode& node : layout.nodes()) {
        if (node.clip.empty()) continue;
        pass.setClip(node.clip);
        pass.setOpacity(node.opacity);
        paintNode(pass, theme, layout, node, node.object == pressed, node.object == openDropdown);
    }
    pass.setOpacity(1.0f);
    // An open list goes over everything else.
    if (openDropdown) {
        if (const UiNode* node = layout.find(openDropdown)) {
            const auto* dropdown = openDropdown->get<Dropdown>();
            pass.setClip(ScreenRect{0, 0, layout.screen().x, layout.screen().y});
            const float rowH = node->rect.h, s = layout.scale();
            const auto& options = dropdown->options();
            const UiRole& look = theme.role("list");
            ScreenRect list{node->rect.x, node->rect.y + node->rect.h, node->rect.w, rowH * options.size()};
            const float radius = look.radiusFor(std::min(list.w, list.h), s);
            shadowUnder(pass, list, look, radius, s);
            pass.box(list, look.face, radius);
            outlineOf(pass, list, look, radius, s);
            for (std::size_t i = 0; i < options.size(); ++i) {
                ScreenRect row{list.x, list.y + rowH * i, list.w, rowH};
                const bool chosen = static_cast<int>(i) == dropdown->value();
                if (chosen) pass.box(row, theme.role("neutral").face, radius);
                pass.text(options[i], ScreenRect{row.x + 20, row.y, row.w - 40, row.h}, row.h * 0.45f,
                          chosen ? theme.role("neutral").text : look.text, UiPass::Align::Left, false);
            }
        }
    }
}

void UiPainter::paintNode(UiPass& pass, const UiTheme& theme, const UiLayout& layout, const UiNode& node, bool pressed,
                          bool dropdownOpen) {
    const SceneObject& o = *node.object;
    const ScreenRect& r = node.rect;
    const float s = layout.scale();
    const float shortSide = std::min(r.h, r.w);
    const Image* image = o.get<Image>();
    const Text* text = o.get<Text>();

    const Button* button = o.get<Button>();
    const HoldButton* hold = o.get<HoldButton>();
    const Toggle* toggle = o.get<Toggle>();
    const Icon* icon = image ? iconOf(*image) : nullptr;
    if (button || hold) {
        const bool enabled = pressable(button, hold);
        const bool down = pressed || (hold && hold->held());
        const UiRole& look = buttonLook(theme, button, hold);
        // A colour the screen gives wins over the role's.
        const bool given = enabled && image && image->colorGiven();
        const Color face = given ? (down ? scaled(image->color(), 0.8f) : image->color()) : (down ? look.pressed : look.face);
        const float radius = look.radiusFor(shortSide, s);
        shadowUnder(pass, r, look, radius, s, down ? 0.25f : 1.0f);
        ScreenRect body = down ? ScreenRect{r.x, r.y + look.shadow.offset.y * 0.5f * s, r.w, r.h} : r;
        pass.box(body, face, radius, 1.0f, 0.12f);
        outlineOf(pass, body, look, radius, s);
        // A button showing only a picture shows its icon (or caption) in place of the artwork.
        if (image && !text && icon) {
            const float inset = std::min(body.w, body.h) * 0.16f;
            paintIcon(pass, *icon, ScreenRect{body.x + inset, body.y + inset, body.w - 2 * inset, body.h - 2 * inset},
                      tonesOf(*image, look));
        } else if (image && !text && !image->caption().empty()) {
            pass.text(image->caption(), ScreenRect{body.x + body.w * 0.1f, body.y, body.w * 0.8f, body.h},
                      std::min(body.h * 0.6f, 72.0f * s), look.text, UiPass::Align::Centre, false);
        }
    } else if (toggle) {
        const UiRole& card = theme.role("card");
        pass.box(r, card.face, shortSide * card.radius);
        outlineOf(pass, r, card, shortSide * card.radius, s);
        const float h = std::min(r.h * 0.6f, 60.0f * s), w = h * 1.8f;
        ScreenRect pill{r.x + r.w - w - r.h * 0.25f, r.y + (r.h - h) * 0.5f, w, h};
        const UiRole& lit = theme.role(toggle->isOn() ? "on" : "track");
        pass.box(pill, lit.face, h * 0.5f, 1.0f, 0.1f);
        outlineOf(pass, pill, lit, h * 0.5f, s);
        const float k = h * 0.8f;
        ScreenRect knob{toggle->isOn() ? pill.x + pill.w - k - h * 0.1f : pill.x + h * 0.1f, pill.y + h * 0.1f, k, k};
        pass.box(knob, theme.role("knob").face, k * 0.5f);
    } else if (image && icon) {
        // The icon is the picture (a slider under it turns its turning shapes: the steering wheel); a
        // colour of the image's own is a plate behind it.
        const Color c = image->color();
        if (!isDefaultWhite(c) && c.a > 0.0f) {
            const UiRole& card = theme.role("card");
            const float plateRadius = card.radiusFor(shortSide, s);
            if (image->shadow) shadowUnder(pass, r, card, plateRadius, s);
            pass.box(r, c, plateRadius, 1.0f, 0.06f);
        }
        // An icon with no plate of its own on a button is drawn on the button's face, in its role.
        const UiRole* onButton = image->role.empty() && (isDefaultWhite(c) || c.a <= 0.0f) ? lookOfButtonUnder(theme, o) : nullptr;
        const UiRole& look = onButton ? *onButton : theme.role(image->role.empty() ? "text" : image->role);
        const Slider* turn = o.get<Slider>();
        paintIcon(pass, *icon, r, tonesOf(*image, look),
                  turn ? turn->normalizedValue() * 2.0f - 1.0f : 0.0f);
    } else if (const Slider* slider = o.get<Slider>()) {
        const float h = std::max(8.0f * s, r.h * 0.22f);
        ScreenRect track{r.x, r.y + (r.h - h) * 0.5f, r.w, h};
        const UiRole& trackLook = theme.role("track");
        pass.box(track, trackLook.face, h * 0.5f);
        outlineOf(pass, track, trackLook, h * 0.5f, s);
        pass.box(ScreenRect{track.x, track.y, track.w * slider->normalizedValue(), h}, theme.role("fill").face, h * 0.5f);
        // A bar the player cannot move (a rating) shows its level without a knob to grab.
        if (slider->interactable) {
            const UiRole& knob = theme.role("knob");
            const float k = std::min(r.h * 0.8f, 64.0f * s);
            const float cx = track.x + track.w * slider->normalizedValue();
            const ScreenRect at{cx - k * 0.5f, r.y + (r.h - k) * 0.5f, k, k};
            shadowUnder(pass, at, knob, k * 0.5f, s);
            pass.box(at, knob.face, k * 0.5f, 1.0f, 0.1f);
            outlineOf(pass, at, knob, k * 0.5f, s);
        }
    } else if (const Scrollbar* bar = o.get<Scrollbar>()) {
        pass.box(r, theme.role("track").face, shortSide * 0.5f);
        const bool across = r.w >= r.h;
        const float size = std::clamp(bar->size(), 0.05f, 1.0f);
        const float v = std::clamp(bar->value(), 0.0f, 1.0f);
        ScreenRect handle = across ? ScreenRect{r.x + (r.w - r.w * size) * v, r.y, r.w * size, r.h}
                                   : ScreenRect{r.x, r.y + (r.h - r.h * size) * (1.0f - v), r.w, r.h * size};
        pass.box(handle, theme.role("handle").face, std::min(handle.w, handle.h) * 0.5f);
    } else if (const Dropdown* dropdown = o.get<Dropdown>()) {
        const UiRole& look = theme.role("field");
        const float radius = look.radiusFor(shortSide, s);
        shadowUnder(pass, r, look, radius, s);
        pass.box(r, dropdownOpen ? look.pressed : look.face, radius, 1.0f, 0.08f);
        outlineOf(pass, r, look, radius, s);
        pass.text(dropdown->captionText(), ScreenRect{r.x + r.h * 0.4f, r.y, r.w - r.h * 1.4f, r.h}, r.h * 0.45f, look.text,
                  UiPass::Align::Left, false);
        pass.text(dropdownOpen ? "\xE2\x96\xB2" : "\xE2\x96\xBC", ScreenRect{r.x + r.w - r.h, r.y, r.h * 0.8f, r.h},
                  r.h * 0.4f, look.text, UiPass::Align::Centre, false);
    } else if (image) {
        const bool panel = !o.children().empty() && !text;
        // A colour the screen gives is drawn as given; else the role the image names, or a
        // panel's card or a picture's stand-in.
        const bool given = image->colorGiven();
        const bool themed = !given && (panel || !image->sprite().empty() || !image->role.empty());
        const UiRole& look = theme.role(!image->role.empty() ? image->role : panel ? "card" : "picture");
        Color c = themed ? look.face : image->color();
        ScreenRect shown = r;
        if (image->fillAmount() < 1.0f) shown.w = r.w * image->fillAmount();
        const bool fullScreen = r.w >= layout.screen().x * 0.95f && r.h >= layout.screen().y * 0.95f;
        const UiRole& cardLook = theme.role("card");
        const float imageRadius = fullScreen ? 0.0f : cardLook.radiusFor(shortSide, s);
        // A card lifted off what is behind it (a panel, a dialog's card); a backdrop over the
        // whole screen is none.
        const bool lifted = (panel || image->shadow) && !fullScreen && c.a > 0.5f;
        // A theme of solid cards draws a card's own colour solid, its hue kept.
        if (lifted && given && cardLook.opaque) c.a = 1.0f;
        if (image->shadow || lifted) shadowUnder(pass, r, cardLook, imageRadius, s);
        pass.box(shown, c, imageRadius, 1.0f, panel ? 0.0f : 0.06f);
        if (themed && !fullScreen) outlineOf(pass, shown, look, imageRadius, s);
        else if (lifted) outlineOf(pass, shown, cardLook, imageRadius, s);
        // A short caption stands for the sprite (a countdown's number); a labelled box keeps its text.
        if (!image->caption().empty() && !text && r.h > 8)
            pass.text(image->caption(), r, r.h * 0.7f, theme.role("text").text, UiPass::Align::Centre, false);
    } else if (const RawImage* raw = o.get<RawImage>()) {
        const UiRole& look = theme.role("placeholder");
        pass.box(r, isDefaultWhite(raw->color()) ? look.face : raw->color(), look.radiusFor(shortSide, s));
    }

    if (text && !text->text().empty()) {
        const UiRole& look = theme.role("text");
        const Color c = labelColour(*text, theme);
        const float wanted = text->fontSize() > 14 ? text->fontSize() * s * 1.6f : 0.0f;
        float size = std::max(wanted, std::min(r.h * 0.5f, 64.0f * s));
        size = std::min(size, r.h * 0.8f);
        const bool wraps = r.h > size * 2.2f;
        const ScreenRect inner{r.x + 0.06f * r.w, r.y, r.w * 0.88f, r.h};
        if (luminance(c) > 0.6f)
            pass.text(text->text(), ScreenRect{inner.x + look.shadow.offset.x * s, inner.y + look.shadow.offset.y * s, inner.w, inner.h},
                      size, Color{look.shadow.color.r, look.shadow.color.g, look.shadow.color.b, look.shadow.color.a * c.a},
                      UiPass::Align::Centre, wraps);
        pass.text(text->text(), inner, size, c, UiPass::Align::Centre, wraps);
    }
}

Color UiPainter::labelColour(const Text& label, const UiTheme& theme) {
    // A label left at the default black takes the text colour of the button it is on, or the
    // theme's label colour on the game's dark cards; a colour the screen gives is kept.
    if (label.color() != Color::black()) return label.color();
    const UiRole* onButton = lookOfButtonUnder(theme, label.object());
    return onButton ? onButton->text : theme.role("text").text;
}

IconTones UiPainter::tonesOf(const Image& image, const UiRole& look) {
    // An icon colour the screen gives wins over the role's foreground, as a given face does.
    return IconTones{isDefaultWhite(image.iconColor()) ? look.text : image.iconColor(), look.face, look.outline,
                     look.shadow.color};
}

const Icon* UiPainter::iconOf(const Image& image) {
    const std::string& name = image.icon();
    if (name.empty()) return nullptr;
    const Icon* icon = icons_.find(name);
    // Said once per name: the screen is painted every frame it changes.
    if (!icon && unknownIcons_.insert(name).second)
        Log::error("UI: \"" + image.object().path() + "\" names the icon \"" + name + "\", which the icon file has not; drawn without it");
    return icon;
}

}  // namespace pk

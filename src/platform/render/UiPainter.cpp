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

namespace pk {

namespace {

constexpr Color kCard{0.20f, 0.23f, 0.29f, 0.90f};
// An open list lies over other controls: nothing of them may show through its rows.
constexpr Color kList{0.20f, 0.23f, 0.29f, 1.0f};
constexpr Color kShadow{0.0f, 0.0f, 0.0f, 0.35f};
constexpr Color kTrack{0.12f, 0.14f, 0.18f, 0.85f};
constexpr Color kYellow{0.96f, 0.78f, 0.13f, 1.0f};
constexpr Color kGreen{0.18f, 0.55f, 0.25f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

std::string lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
bool has(const std::string& haystack, const char* needle) { return haystack.find(needle) != std::string::npos; }

// A button's colour says what it does: going on is green, stopping and leaving red, the
// rest blue (the player reads colour before text).
Color buttonColour(const SceneObject& o) {
    const std::string n = lower(o.name);
    if (has(n, "brake") || (has(n, "no") && n.size() <= 3) || has(n, "exit") || has(n, "close") || has(n, "back") ||
        has(n, "quit") || has(n, "restart"))
        return Color{0.86f, 0.25f, 0.22f, 1.0f};
    if (has(n, "gas") || has(n, "accel") || has(n, "play") || has(n, "yes") || has(n, "claim") || has(n, "next") || has(n, "enter") ||
        has(n, "buy") || has(n, "start") || has(n, "continue") || has(n, "revive") || has(n, "select"))
        return Color{0.19f, 0.56f, 0.27f, 1.0f};
    if (has(n, "reward") || (has(n, "ad") && n.size() <= 8) || has(n, "double") || has(n, "watch")) return kYellow;
    return Color{0.24f, 0.47f, 0.85f, 1.0f};
}

Color scaled(Color c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a}; }
bool isDefaultWhite(Color c) { return c == Color::white(); }

float luminance(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

}  // namespace

void UiPainter::paint(UiPass& pass, const UiLayout& layout, const SceneObject* pressed, const SceneObject* openDropdown) {
    for (const UiNode& node : layout.nodes()) {
        if (node.clip.empty()) continue;
        pass.setClip(node.clip);
        pass.setOpacity(node.opacity);
        paintNode(pass, layout, node, node.object == pressed, node.object == openDropdown);
    }
    pass.setOpacity(1.0f);
    // An open list goes over everything else.
    if (openDropdown) {
        if (const UiNode* node = layout.find(openDropdown)) {
            const auto* dropdown = openDropdown->get<Dropdown>();
            pass.setClip(ScreenRect{0, 0, layout.screen().x, layout.screen().y});
            const float rowH = node->rect.h;
            const auto& options = dropdown->options();
            ScreenRect list{node->rect.x, node->rect.y + node->rect.h, node->rect.w, rowH * options.size()};
            pass.box(ScreenRect{list.x, list.y + 6, list.w, list.h}, kShadow, 14, 12);
            pass.box(list, kList, 14);
            for (std::size_t i = 0; i < options.size(); ++i) {
                ScreenRect row{list.x, list.y + rowH * i, list.w, rowH};
                if (static_cast<int>(i) == dropdown->value()) pass.box(row, Color{0.24f, 0.47f, 0.85f, 1.0f}, 14);
                pass.text(options[i], ScreenRect{row.x + 20, row.y, row.w - 40, row.h}, row.h * 0.45f, kWhite,
                          UiPass::Align::Left, false);
            }
        }
    }
}

void UiPainter::paintNode(UiPass& pass, const UiLayout& layout, const UiNode& node, bool pressed, bool dropdownOpen) {
    const SceneObject& o = *node.object;
    const ScreenRect& r = node.rect;
    const float s = layout.scale();
    const float radius = std::min(r.h, r.w) * 0.22f;
    const Image* image = o.get<Image>();
    const Text* text = o.get<Text>();

    const Button* button = o.get<Button>();
    const HoldButton* hold = o.get<HoldButton>();
    const Toggle* toggle = o.get<Toggle>();
    const Icon* icon = image ? iconOf(*image) : nullptr;
    if (button || hold) {
        const bool enabled = button ? button->interactable && button->enabled() : hold->interactable && hold->enabled();
        const bool down = pressed || (hold && hold->held());
        Color face = image && !isDefaultWhite(image->color()) ? image->color() : buttonColour(o);
        if (!enabled) face = Color{0.45f, 0.47f, 0.5f, 0.9f};
        const float lift = down ? 2.0f * s : 8.0f * s;
        pass.box(ScreenRect{r.x, r.y + lift, r.w, r.h}, kShadow, radius, 10.0f * s);
        ScreenRect body = down ? ScreenRect{r.x, r.y + 4.0f * s, r.w, r.h} : r;
        pass.box(body, down ? scaled(face, 0.8f) : face, radius, 1.0f, 0.12f);
        pass.outline(body, Color{1, 1, 1, enabled ? 0.85f : 0.4f}, radius, std::max(2.0f, 4.0f * s));
        // A button showing only a picture shows its icon (or caption) in place of the artwork.
        if (image && !text && icon) {
            const float inset = std::min(body.w, body.h) * 0.16f;
            paintIcon(pass, *icon, ScreenRect{body.x + inset, body.y + inset, body.w - 2 * inset, body.h - 2 * inset},
                      image->iconColor());
        } else if (image && !text && !image->caption().empty()) {
            pass.text(image->caption(), ScreenRect{body.x + body.w * 0.1f, body.y, body.w * 0.8f, body.h},
                      std::min(body.h * 0.6f, 72.0f * s), kWhite, UiPass::Align::Centre, false);
        }
    } else if (toggle) {
        pass.box(r, kCard, radius);
        const float h = std::min(r.h * 0.6f, 60.0f * s), w = h * 1.8f;
        ScreenRect pill{r.x + r.w - w - r.h * 0.25f, r.y + (r.h - h) * 0.5f, w, h};
        pass.box(pill, toggle->isOn() ? kGreen : kTrack, h * 0.5f, 1.0f, 0.1f);
        const float k = h * 0.8f;
        ScreenRect knob{toggle->isOn() ? pill.x + pill.w - k - h * 0.1f : pill.x + h * 0.1f, pill.y + h * 0.1f, k, k};
        pass.box(knob, kWhite, k * 0.5f);
    } else if (image && icon) {
        // The icon is the picture (a slider under it turns its turning shapes: the steering wheel); a
        // colour of the image's own is a plate behind it.
        const Color c = image->color();
        if (!isDefaultWhite(c) && c.a > 0.0f) {
            if (image->shadow) pass.box(ScreenRect{r.x, r.y + 10 * s, r.w, r.h}, kShadow, std::min(radius, 36.0f * s), 16 * s);
            pass.box(r, c, std::min(radius, 36.0f * s), 1.0f, 0.06f);
        }
        const Slider* turn = o.get<Slider>();
        paintIcon(pass, *icon, r, image->iconColor(), turn ? turn->normalizedValue() * 2.0f - 1.0f : 0.0f);
    } else if (const Slider* slider = o.get<Slider>()) {
        const float h = std::max(8.0f * s, r.h * 0.22f);
        ScreenRect track{r.x, r.y + (r.h - h) * 0.5f, r.w, h};
        pass.box(track, kTrack, h * 0.5f);
        pass.box(ScreenRect{track.x, track.y, track.w * slider->normalizedValue(), h}, kYellow, h * 0.5f);
        // A bar the player cannot move (a rating) shows its level without a knob to grab.
        if (slider->interactable) {
            const float k = std::min(r.h * 0.8f, 64.0f * s);
            const float cx = track.x + track.w * slider->normalizedValue();
            pass.box(ScreenRect{cx - k * 0.5f, r.y + (r.h - k) * 0.5f + 3 * s, k, k}, kShadow, k * 0.5f, 6 * s);
            pass.box(ScreenRect{cx - k * 0.5f, r.y + (r.h - k) * 0.5f, k, k}, kWhite, k * 0.5f, 1.0f, 0.1f);
        }
    } else if (const Scrollbar* bar = o.get<Scrollbar>()) {
        pass.box(r, kTrack, std::min(r.w, r.h) * 0.5f);
        const bool across = r.w >= r.h;
        const float size = std::clamp(bar->size(), 0.05f, 1.0f);
        const float v = std::clamp(bar->value(), 0.0f, 1.0f);
        ScreenRect handle = across ? ScreenRect{r.x + (r.w - r.w * size) * v, r.y, r.w * size, r.h}
                                   : ScreenRect{r.x, r.y + (r.h - r.h * size) * (1.0f - v), r.w, r.h * size};
        pass.box(handle, Color{0.8f, 0.82f, 0.86f, 1.0f}, std::min(handle.w, handle.h) * 0.5f);
    } else if (const Dropdown* dropdown = o.get<Dropdown>()) {
        pass.box(ScreenRect{r.x, r.y + 6 * s, r.w, r.h}, kShadow, radius, 8 * s);
        pass.box(r, dropdownOpen ? scaled(kCard, 1.3f) : kCard, radius, 1.0f, 0.08f);
        pass.outline(r, Color{1, 1, 1, 0.6f}, radius, std::max(2.0f, 3.0f * s));
        pass.text(dropdown->captionText(), ScreenRect{r.x + r.h * 0.4f, r.y, r.w - r.h * 1.4f, r.h}, r.h * 0.45f, kWhite,
                  UiPass::Align::Left, false);
        pass.text(dropdownOpen ? "\xE2\x96\xB2" : "\xE2\x96\xBC", ScreenRect{r.x + r.w - r.h, r.y, r.h * 0.8f, r.h},
                  r.h * 0.4f, kWhite, UiPass::Align::Centre, false);
    } else if (image) {
        const bool panel = !o.children().empty() && !text;
        Color c = image->color();
        if (panel && isDefaultWhite(c)) c = kCard;
        else if (isDefaultWhite(c) && !image->sprite().empty()) c = Color{0.85f, 0.88f, 0.93f, 1.0f};
        ScreenRect shown = r;
        if (image->fillAmount() < 1.0f) shown.w = r.w * image->fillAmount();
        const bool fullScreen = r.w >= layout.screen().x * 0.95f && r.h >= layout.screen().y * 0.95f;
        const float imageRadius = fullScreen ? 0.0f : std::min(radius, 36.0f * s);
        if (image->shadow || (panel && !fullScreen && c.a > 0.5f))
            pass.box(ScreenRect{r.x, r.y + 10 * s, r.w, r.h}, kShadow, imageRadius, 16 * s);
        pass.box(shown, c, imageRadius, 1.0f, panel ? 0.0f : 0.06f);
        // A short caption stands for the sprite (a countdown's number); a labelled box keeps its text.
        if (!image->caption().empty() && !text && r.h > 8)
            pass.text(image->caption(), r, r.h * 0.7f, kWhite, UiPass::Align::Centre, false);
    } else if (const RawImage* raw = o.get<RawImage>()) {
        pass.box(r, isDefaultWhite(raw->color()) ? Color{0.3f, 0.34f, 0.4f, 1.0f} : raw->color(), std::min(radius, 24 * s));
    }

    if (text && !text->text().empty()) {
        Color c = text->color();
        // Labels left at the default black sit on the game's dark cards and bright buttons.
        if (c == Color::black()) c = kWhite;
        const float wanted = text->fontSize() > 14 ? text->fontSize() * s * 1.6f : 0.0f;
        float size = std::max(wanted, std::min(r.h * 0.5f, 64.0f * s));
        size = std::min(size, r.h * 0.8f);
        const bool wraps = r.h > size * 2.2f;
        const ScreenRect inner{r.x + 0.06f * r.w, r.y, r.w * 0.88f, r.h};
        if (luminance(c) > 0.6f)
            pass.text(text->text(), ScreenRect{inner.x + 2 * s, inner.y + 3 * s, inner.w, inner.h}, size,
                      Color{0, 0, 0, 0.35f * c.a}, UiPass::Align::Centre, wraps);
        pass.text(text->text(), inner, size, c, UiPass::Align::Centre, wraps);
    }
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

/*
 * Polls the tab Image's sprite on each update and, only when it differs from the last one handled,
 * replaces the badge child with one built from the template stored under that sprite name.
 */
#include "garage/BrandBadge.h"

#include "platform/engine/Log.h"
#include "platform/ui/Image.h"

void BrandBadge::update() {
    const pk::Image* tab = object().get<pk::Image>();
    if (!tab || tab->sprite() == shown_) return;
    // Stored before the lookup, so a sprite with no badge logs its error once, not on each update.
    shown_ = tab->sprite();
    // Gone at once from the picture; the object itself at the end of the frame.
    if (pk::SceneObject* old = badge_.get()) {
        old->setActive(false);
        pk::destroy(*old);
    }
    badge_ = {};
    if (shown_.empty()) return;
    const auto found = badges.find(shown_);
    if (found == badges.end()) {
        pk::Log::error("BrandBadge on \"" + object().path() + "\": no badge for \"" + shown_ + "\"");
        return;
    }
    badge_ = pk::instantiate(found->second, &object());
}

void BrandBadge::reflect(pk::Reflector<BrandBadge>& r) { r.method("shown", &BrandBadge::shown); }

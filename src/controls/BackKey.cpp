#include "controls/BackKey.h"

#include <exception>

#include "platform/ads/MobileAds.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"

namespace {
constexpr const char* kKey = "escape";
}

BackKey::BackKey() = default;
BackKey::~BackKey() = default;

void BackKey::start() {
    try {
        map_ = std::make_unique<Backmap>();
    } catch (const std::exception& e) {
        pk::Log::error("BackKey on \"" + object().path() + "\": the back key is not heard (" + e.what() + ")");
        return;
    }
    map_->Escape().SetCallbacks(this);
    listen(true);
}

void BackKey::onEnable() { listen(true); }

void BackKey::onDisable() { listen(false); }

void BackKey::onDestroy() {
    if (!map_ || map_->disposed()) return;
    map_->Escape().SetCallbacks(nullptr);
    map_->Dispose();
}

void BackKey::listen(bool on) {
    if (!map_ || map_->disposed()) return;
    // "Goback" does not check its key's state when enabled: a press already down when the
    // screen came belongs to the screen before and is let go unanswered.
    try {
        if (on)
            map_->Escape().Enable();
        else
            map_->Escape().Disable();
    } catch (const std::exception& e) {
        pk::Log::error("BackKey on \"" + object().path() + "\": " + e.what());
    }
}

void BackKey::OnGoback(const pk::input::CallbackContext& context) {
    if (context.performed()) back();
}

void BackKey::back() {
    if (pk::ads::MobileAds::fullScreenShowing()) {
        // The advert's, not the screen's under it, for as long as the key is held.
        pk::Input::takeKey(kKey);
        if (pk::Button* close = pk::ads::MobileAds::fullScreenClose()) close->click();
        return;
    }
    for (const auto& list : lists)
        if (list && list->expanded()) {
            list->hide();
            return;
        }
    for (const auto& wait : waits)
        if (wait && wait->activeInHierarchy()) return;
    for (const auto& button : buttons)
        if (button && button->canBePressed()) {
            button->click();
            return;
        }
}

void BackKey::reflect(pk::Reflector<BackKey>& r) {
    r.field("lists", &BackKey::lists)
        .field("buttons", &BackKey::buttons)
        .field("waits", &BackKey::waits)
        .method("back", &BackKey::back);
}

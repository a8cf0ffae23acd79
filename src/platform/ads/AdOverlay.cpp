#include "platform/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/AdNetwork.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"

namespace pk::ads {

void AdOverlay::present(const std::string& label) {
    if (Text* h = headline.get()) h->setText(label);
    if (SceneObject* panel = rewardPanel.get()) panel->setActive(watchTime > 0.0);
    showCountdown();
}

void AdOverlay::showCountdown() {
    Text* t = countdown.get();
    if (!t || watchTime <= 0.0) return;
    // Whole seconds left, rounded up so "0" never shows before the reward; then the tick icon
    // on the box the seconds sit on.
    const double left = std::max(0.0, watchTime - watched);
    t->setText(told_ ? "" : std::to_string(static_cast<long long>(std::ceil(left - 1e-9))));
    if (Image* box = t->object().get<Image>()) box->setIcon(told_ ? "tick" : "");
}

void AdOverlay::update() {
    // The advert covers the whole screen: a touch on it (its close) is not the game's.
    if (Input::pointerHeld()) Input::takePointer();
    if (told_ || watchTime <= 0.0) return;
    watched += Time::unscaledDeltaTime();
    if (watched + 1e-9 >= watchTime) {
        told_ = true;
        AdNetwork::watched(showing);
    }
    showCountdown();
}

void AdOverlay::reflect(Reflector<AdOverlay>& r) {
    r.field("watchTime", &AdOverlay::watchTime)
        .field("watched", &AdOverlay::watched)
        .field("headline", &AdOverlay::headline)
        .field("countdown", &AdOverlay::countdown)
        .field("rewardPanel", &AdOverlay::rewardPanel);
}

}  // namespace pk::ads

#pragma once
#include <map>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"

// Draws the brand tab as the brand's own badge: the tab's image names a brand by its sprite,
// and the badge built from that brand's shapes stands in for artwork under the tab. Rebuilt
// whenever the shop changes the sprite.
class BrandBadge : public pk::Component {
    PK_COMPONENT(BrandBadge)
public:
    std::map<std::string, pk::Template> badges;  // by sprite name

    void update() override;
    // The sprite whose badge is on show ("" before the first).
    std::string shown() const { return shown_; }

    static void reflect(pk::Reflector<BrandBadge>& r);

private:
    std::string shown_;
    pk::Ref<pk::SceneObject> badge_;
};

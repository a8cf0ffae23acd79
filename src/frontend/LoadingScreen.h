#pragma once
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

// The loading panel's text: the target of the level that is coming, or a fixed line on the
// practice path. Its bar fills over the time a launch takes (the launch wait and the load),
// counted in unscaled time so a paused game still shows it moving.
class LoadingScreen : public pk::Component {
    PK_COMPONENT(LoadingScreen)
public:
    // Keys of the text tables: entry n, main level n's target; entry 49, the city's.
    std::vector<std::string> targets;
    pk::Ref<pk::Text> TargetsText;
    pk::Ref<pk::Text> StarsText;  // the level's three-star park, when the level earns stars
    pk::Ref<pk::Image> Bar;
    float expectedSeconds = 2.2f;
    float shownSeconds = 0.0f;

    void assignTargets(int i);
    // The three-star park of the level at `buildIndex`, or nothing where it earns no stars.
    void showStars(int buildIndex);
    void update() override;

    static constexpr const char* kPracticeText = "Improve Your Skills";

    static void reflect(pk::Reflector<LoadingScreen>& r);
};

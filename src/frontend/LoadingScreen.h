#pragma once
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

// The loading panel's text: the target of the level that is coming, or a fixed line on the
// practice path.
class LoadingScreen : public pk::Component {
    PK_COMPONENT(LoadingScreen)
public:
    std::vector<std::string> targets;  // entry n: main level n's target; entry 49: the city's
    pk::Ref<pk::Text> TargetsText;

    void assignTargets(int i);

    static constexpr const char* kPracticeText = "Improve Your Skills";

    static void reflect(pk::Reflector<LoadingScreen>& r);
};

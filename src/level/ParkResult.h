#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Text.h"

// The win screen's account of the park: the figures in words ("12 cm left, 4 cm short, 2° off,
// no touches, 18.4 s") and the stars it earned, filling in one by one.
class ParkResult : public pk::Component {
    PK_COMPONENT(ParkResult)
public:
    pk::Ref<pk::Text> Summary;
    std::vector<pk::Ref<pk::Text>> Stars;  // the three stars, in order
    pk::Color earnedColor{1.0f, 0.84f, 0.29f, 1.0f};
    pk::Color unearnedColor{1.0f, 1.0f, 1.0f, 0.22f};

    static constexpr double kStarSeconds = 0.35;  // between one star filling and the next

    void onEnable() override;

    int shownStars() const { return shown_; }

    static void reflect(pk::Reflector<ParkResult>& r);

private:
    pk::Routine fill(int stars);
    int shown_ = 0;
};

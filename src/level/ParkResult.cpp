/*
 * Shows the park's summary each time the panel is enabled and lets a routine colour the earned
 * stars one after another. ParkScore::measure must have run by then, or the panel hides itself.
 */
#include "level/ParkResult.h"

#include <algorithm>

#include "level/ParkScore.h"

void ParkResult::onEnable() {
    const ParkScore* score = ParkScore::Instance.get();
    const bool measured = score && score->measured;
    object().setActive(measured);  // a level without a bay (none yet) says nothing of a park
    if (!measured) return;
    if (pk::Text* text = Summary.get()) text->setText(score->describe());
    shown_ = 0;
    for (auto& star : Stars)
        if (pk::Text* s = star.get()) s->setColor(unearnedColor);
    // Capped at the number of star texts, because fill indexes Stars without a check of its own.
    startRoutine("fill", fill(std::min<int>(score->stars, static_cast<int>(Stars.size()))));
}

pk::Routine ParkResult::fill(int stars) {
    for (int i = 0; i < stars; ++i) {
        co_await pk::seconds(kStarSeconds);
        if (pk::Text* s = Stars[static_cast<std::size_t>(i)].get()) s->setColor(earnedColor);
        shown_ = i + 1;
    }
}

void ParkResult::reflect(pk::Reflector<ParkResult>& r) {
    r.field("Summary", &ParkResult::Summary).field("Stars", &ParkResult::Stars).method("shownStars", &ParkResult::shownStars);
}

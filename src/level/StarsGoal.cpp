#include "level/StarsGoal.h"

#include "level/ParkScore.h"
#include "level/TimerScript.h"
#include "level/UiManager.h"

void StarsGoal::start() {
    const ParkScore* score = ParkScore::Instance.get();
    if (!score || score->starRules.empty()) object().setActive(false);
}

// The countdown makes itself known in its own start step, so it is asked from the first frame.
// A level without one (the city) has no run to set a goal for.
void StarsGoal::update() {
    const bool started = !TimerScript::Instance || TimerScript::Instance->hasStarted();
    const bool decided = UiManager::Instance && UiManager::Instance->gameOver;
    if (started || decided) {
        object().setActive(false);
        return;
    }
    // Written while shown, so a language chosen meanwhile is the one it speaks.
    const ParkScore* score = ParkScore::Instance.get();
    if (pk::Text* text = Value.get(); text && score && !score->starRules.empty())
        text->setText(ParkScore::describeRule(score->starRules.back(), static_cast<int>(score->starRules.size())));
}

void StarsGoal::reflect(pk::Reflector<StarsGoal>& r) { r.field("Value", &StarsGoal::Value); }

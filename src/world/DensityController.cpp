/*
 * Links a slider to the traffic controller's target count and keeps three labels filled in. start
 * sizes the slider to the pool, moves it to the current target and calls SetDensity, which sends
 * the slider's value to the controller and prints it. The UpdateText routine then refreshes the
 * active count on its own. The controller is looked up again at each use, so no pointer to it is
 * kept.
 */
#include "world/DensityController.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/NumberText.h"
#include "platform/traffic/TrafficController.h"

std::string DensityController::general(float value) {
    // The 1e9 limit keeps the cast to long long well in range; larger and non-finite values go to
    // shortestText.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e9f)
        return std::to_string(static_cast<long long>(value));
    return pk::shortestText(value);
}

pk::TrafficController* DensityController::traffic() const { return pk::findComponent<pk::TrafficController>(); }

void DensityController::start() {
    pk::TrafficController* controller = traffic();
    // Returning here also means the UpdateText routine is not started.
    if (!controller) {
        pk::Log::error("DensityController on \"" + object().path() + "\": no traffic controller in the scene");
        return;
    }
    const int pool = controller->poolCount();
    if (poolSizeText) poolSizeText->setText("Cars In Pool: " + std::to_string(pool));
    if (densitySlider) {
        densitySlider->setRange(densitySlider->minValue(), static_cast<float>(pool));
        densitySlider->setValue(static_cast<float>(controller->targetCount()));
    } else {
        pk::Log::error("DensityController on \"" + object().path() + "\" has no density slider");
    }
    SetDensity();
    startRoutine("UpdateText", UpdateText());
}

void DensityController::SetDensity() {
    if (!densitySlider) return;
    const float value = densitySlider->value();
    // The cast drops decimals: a slider at 12.7 sets a target of 12, while the label prints 12.7.
    if (pk::TrafficController* controller = traffic()) controller->setTargetCount(static_cast<int>(value));
    if (densityText) densityText->setText("Target Density: " + general(value));
}

pk::Routine DensityController::UpdateText() {
    for (;;) {
        // The wait comes first, so the first count appears a second after start.
        co_await pk::seconds(1.0);
        pk::TrafficController* controller = traffic();
        if (controller && activeText) activeText->setText("Cars Active: " + std::to_string(controller->activeCount()));
    }
}

void DensityController::reflect(pk::Reflector<DensityController>& r) {
    r.method("SetDensity", &DensityController::SetDensity)
        .field("poolSizeText", &DensityController::poolSizeText)
        .field("densityText", &DensityController::densityText)
        .field("activeText", &DensityController::activeText)
        .field("densitySlider", &DensityController::densitySlider);
}

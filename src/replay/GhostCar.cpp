/*
 * Shows one recorded pose per physics step of the run, counting its own steps, while the ghost
 * switch changes only whether it is seen.
 */
#include "replay/GhostCar.h"

#include <algorithm>

#include "replay/ReplaySettings.h"
#include "replay/RunRecorder.h"

void GhostCar::show(std::size_t index) {
    if (!poses || poses->empty()) return;
    (*poses)[std::min(index, poses->size() - 1)].applyTo(object(), wheels);
}

void GhostCar::start() { show(0); }

void GhostCar::fixedUpdate() {
    if (!RunRecorder::running()) return;
    show(static_cast<std::size_t>(step_));
    // Counted after showing, so the first running step shows pose 0; past the end, show() clamps.
    ++step_;
}

void GhostCar::update() {
    const bool on = replay::switchedOn(replay::kGhostKey);
    if (on == shown_) return;
    shown_ = on;
    for (pk::Visual* v : object().getAllInChildren<pk::Visual>(true)) v->setHidden(!on);
}

void GhostCar::reflect(pk::Reflector<GhostCar>& r) {
    r.method("step", &GhostCar::step).method("poseCount", &GhostCar::poseCount).method("shown", &GhostCar::shown);
}

#pragma once
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"

// A boom barrier: up for two seconds, down for `Delay` seconds, alternately, for as long as
// it exists. The cycle runs in scaled time, so a paused game holds the boom where it is.
class Barrior : public pk::Component {
    PK_COMPONENT(Barrior)
public:
    static constexpr double kUpSeconds = 2.0;

    float Delay = 0.0f;  // seconds down; from the scene data

    void start() override;

    bool isUp() const { return up; }

    static void reflect(pk::Reflector<Barrior>& r);

private:
    bool up = true;
    pk::Ref<pk::Animator> anim;

    pk::Routine waitToclose();
};

#pragma once
#include "platform/engine/Engine.h"

// Analytics start-up: checks that the analytics service can run here and configures it.
class BeaconImplementation : public pk::Component {
    PK_COMPONENT(BeaconImplementation)
public:
    void awake() override;

private:
    // Runs on the analytics SDK's worker thread: touches only the analytics service and the
    // log (both thread-safe), never this component, which may be gone by then.
    static void InitializeBeacon();
};

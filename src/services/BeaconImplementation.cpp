/*
 * Checks the analytics dependencies asynchronously at awake and, only if they are available,
 * configures the service.
 */
#include "services/BeaconImplementation.h"

#include <chrono>

#include "platform/analytics/Analytics.h"
#include "platform/engine/Log.h"

void BeaconImplementation::awake() {
    namespace a = pk::analytics;
    pk::Log::info("I am Awake of Beacon");
    // The continuation captures nothing, so it does not depend on this component's lifetime.
    a::checkAndFixDependenciesAsync()->continueWith([](a::DependencyStatus status) {
        if (status == a::DependencyStatus::Available) {
            a::App::defaultInstance();
            InitializeBeacon();
        } else {
            // On this path collection, user properties and the session timeout are all left unset.
            pk::Log::error(std::string("Could not resolve all Beacon dependencies: ") + a::statusName(status));
        }
    });
}

void BeaconImplementation::InitializeBeacon() {
    namespace a = pk::analytics;
    auto& service = a::Service::instance();
    pk::Log::info("Enabling data collection.");
    service.setAnalyticsCollectionEnabled(true);
    pk::Log::info("Set user properties.");
    service.setUserProperty(a::kUserPropertySignUpMethod, "Google");
    service.setUserId("plke_yggo_292");
    // The three parts add up to 30 minutes, or 1800 seconds.
    service.setSessionTimeoutDuration(std::chrono::hours(0) + std::chrono::minutes(30) + std::chrono::seconds(0));
}

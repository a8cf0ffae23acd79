#include "services/AppOpenAdManager.h"

AppOpenAdManager& AppOpenAdManager::Instance() {
    static AppOpenAdManager shared;
    return shared;
}

void AppOpenAdManager::LoadAd() { ++loadRequests; }

#pragma once
#include "app/Driver.h"

namespace app {

// The driver's "ads" op, which steers the local advert network:
//   {"op":"ads","format":F,"next":"fill"|"fail"[,"message":M]}  the next request of F
//       (F: "interstitial", "rewarded", "native", "app_open") fills or fails
//   {"op":"ads","action":"earn"|"close"|"fail_show"[,"message":M]}  the advert on screen
//       earns its reward / closes; the next show fails
// Answers "showing": the format of the advert on screen, or null.
void installAdsOps(Driver& driver);

}  // namespace app

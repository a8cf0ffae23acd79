/*
 * Turns formats and errors into the text used in labels, messages and log lines.
 */
#include "platform/ads/AdTypes.h"

namespace pk::ads {

const char* formatName(Format format) {
    switch (format) {
        case Format::Interstitial: return "Interstitial";
        case Format::Rewarded: return "Rewarded";
        case Format::Native: return "Native";
        case Format::AppOpen: return "App open";
    }
    // Reached only by a value that matches no enumerator, so callers always get a printable
    // string.
    return "Unknown";
}

std::string AdError::toString() const { return "Code: " + std::to_string(code) + ", Message: " + message; }
std::string LoadAdError::toString() const { return "Code: " + std::to_string(code) + ", Message: " + message; }

}  // namespace pk::ads

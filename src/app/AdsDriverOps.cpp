/*
 * Turns one JSON "ads" command into calls on the local AdNetwork and answers with the advert now
 * showing. handleAds first settles which of the two command shapes it has, checks the fields that
 * shape needs, and only then changes the network. Every refusal is a thrown runtime_error, which
 * Driver::handle turns into an error answer. No state is held here.
 */
#include "app/AdsDriverOps.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/ads/AdNetwork.h"

namespace app {

namespace {

using Json = nlohmann::json;
using pk::ads::AdNetwork;
using pk::ads::Format;

// Matches the exact, case-sensitive spelling. Keep the names in step with driverName, so a format
// reported as "showing" can be sent back as "format".
std::optional<Format> formatNamed(const std::string& name) {
    if (name == "interstitial") return Format::Interstitial;
    if (name == "rewarded") return Format::Rewarded;
    if (name == "native") return Format::Native;
    if (name == "app_open") return Format::AppOpen;
    return std::nullopt;
}

const char* driverName(Format format) {
    switch (format) {
        case Format::Interstitial: return "interstitial";
        case Format::Rewarded: return "rewarded";
        case Format::Native: return "native";
        case Format::AppOpen: return "app_open";
    }
    return "unknown";
}

std::string stringField(const Json& c, const char* name) {
    const auto it = c.find(name);
    if (it == c.end()) throw std::runtime_error(std::string("ads: missing \"") + name + "\"");
    if (!it->is_string()) throw std::runtime_error(std::string("ads: \"") + name + "\" must be a string, not " + it->dump());
    return it->get<std::string>();
}

// A missing or null message gives an empty string, while any other non-string is refused.
std::string optionalMessage(const Json& c) {
    const auto it = c.find("message");
    if (it == c.end() || it->is_null()) return {};
    if (!it->is_string()) throw std::runtime_error("ads: \"message\" must be a string, not " + it->dump());
    return it->get<std::string>();
}

Json answer() {
    const auto shown = AdNetwork::showing();
    return Json{{"showing", shown ? Json(driverName(*shown)) : Json(nullptr)}};
}

Json handleAds(const Json& c) {
    const bool hasFormat = c.contains("format");
    const bool hasAction = c.contains("action");
    // Equal flags mean that both keys or neither were given, and neither case picks one shape.
    if (hasFormat == hasAction)
        throw std::runtime_error("ads: give either \"format\" with \"next\", or \"action\"");

    if (hasFormat) {
        const std::string name = stringField(c, "format");
        const auto format = formatNamed(name);
        if (!format)
            throw std::runtime_error("ads: unknown format \"" + name + "\" (interstitial, rewarded, native, app_open)");
        const std::string next = stringField(c, "next");
        if (next != "fill" && next != "fail") throw std::runtime_error("ads: \"next\" must be \"fill\" or \"fail\", not \"" + next + "\"");
        // optionalMessage is evaluated before setNext runs, so a message of the wrong type leaves
        // the network unchanged.
        AdNetwork::setNext(*format, next == "fill" ? AdNetwork::Outcome::Fill : AdNetwork::Outcome::Fail, optionalMessage(c));
        return answer();
    }

    const std::string action = stringField(c, "action");
    if (action == "earn") {
        if (!AdNetwork::earn()) throw std::runtime_error("ads: no rewarded advert on screen that has still to earn");
    } else if (action == "close") {
        if (!AdNetwork::close()) throw std::runtime_error("ads: no advert on screen to close");
    } else if (action == "fail_show") {
        const std::string message = optionalMessage(c);
        // An explicit "" counts as no message and takes the overload without one.
        if (message.empty())
            AdNetwork::failShow();
        else
            AdNetwork::failShow(message);
    } else {
        throw std::runtime_error("ads: unknown action \"" + action + "\" (earn, close, fail_show)");
    }
    return answer();
}

}  // namespace

void installAdsOps(Driver& driver) { driver.setHandler("ads", handleAds); }

}  // namespace app

#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Plain values of the local advert network: requests, errors, rewards and paid values.
namespace pk::ads {

enum class Format { Interstitial, Rewarded, Native, AppOpen };
enum class Orientation { Portrait, Landscape };

// "Interstitial", "Rewarded", "Native", "App open".
const char* formatName(Format format);

// Error codes, numbered as mobile advert networks usually number them.
namespace ErrorCode {
inline constexpr int Internal = 0;
inline constexpr int InvalidRequest = 1;
inline constexpr int NetworkError = 2;
inline constexpr int NoFill = 3;
inline constexpr int NotReady = 4;        // show() on an advert that is not loaded
inline constexpr int AlreadyShowing = 5;  // another full-screen advert is on screen
inline constexpr int ShowFailed = 6;      // the network refused to show (AdNetwork::failShow)
}  // namespace ErrorCode

struct AdError {
    int code = ErrorCode::Internal;
    std::string message;
    // "Code: 3, Message: No fill."
    std::string toString() const;
};

struct LoadAdError {
    int code = ErrorCode::Internal;
    std::string message;
    std::string toString() const;
};

struct Reward {
    std::string type;
    double amount = 0.0;
};

// A paid event: value in millionths of the currency unit.
struct AdValue {
    std::string currencyCode;
    std::int64_t value = 0;
};

// The argument of reports that carry nothing but their sender.
struct EventArgs {};

struct AdapterStatus {
    bool ready = false;
    std::string description;
};

struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapters;
};

// What the game asks for with each load. The game sends empty requests; keywords and
// extras are kept only so the request has the shape the game would write for a real network.
struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, std::string>> extras;

    class Builder;
};

class AdRequest::Builder {
public:
    Builder& addKeyword(std::string keyword) {
        request_.keywords.push_back(std::move(keyword));
        return *this;
    }
    Builder& addExtra(std::string key, std::string value) {
        request_.extras.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    AdRequest build() const { return request_; }

private:
    AdRequest request_;
};

// The assets a native advert carries; texture fields are texture names for a RawImage.
struct NativeAssets {
    std::string headline = "Park Like a Pro";
    std::string body = "Tight spots, clean lines. Try the new parking challenge.";
    std::string callToAction = "Install";
    std::string advertiser = "Local Advert Network";
    std::string iconTexture = "ads/native_icon";
    std::string adChoicesLogoTexture = "ads/adchoices_logo";
};

}  // namespace pk::ads

/*
 * Turns a JSON string or array into a Color, and reports a value of the wrong form or range
 * through badValue; readField takes the same path.
 */
#include "platform/ui/Color.h"

#include <cctype>

namespace pk {

namespace {
// Joins two hex digits: "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502. The caller must
// have checked the digits.
float hexChannel(const std::string& s, std::size_t at) {
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10; };
    return static_cast<float>(digit(s[at]) * 16 + digit(s[at + 1])) / 255.0f;
}
}  // namespace

Color colorFrom(const Json& value) {
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        const bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                         s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hex) detail::badValue(value, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return {hexChannel(s, 1), hexChannel(s, 3), hexChannel(s, 5), s.size() == 9 ? hexChannel(s, 7) : 1.0f};
    }
    if (!value.is_array() || value.size() < 3 || value.size() > 4) detail::badValue(value, "a colour as 3 or 4 channels");
    // With three channels the fourth keeps its 1, which makes the colour opaque.
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) detail::badValue(value, "a colour as 3 or 4 channels");
        const double v = value[i].get<double>();
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (!(v >= 0.0 && v <= 1.0)) detail::badValue(value, "colour channels from 0 to 1");
        channels[i] = static_cast<float>(v);
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

void readField(Color& color, const Json& value, const FieldSource&) { color = colorFrom(value); }

}  // namespace pk

#include "platform/engine/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pk {

namespace {

// Standard libraries without floating-point to_chars (the browser build's libc++ 13): as
// to_chars does, the fewest significant digits that read back exactly, written fixed or
// with an exponent, whichever is shorter (fixed on a tie).
template <class T>
std::string shortestByPrinting(T value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    const double v = static_cast<double>(value);
    char scientific[64];
    int digits = 1;
    for (; digits <= 17; ++digits) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, v);
        if (static_cast<T>(std::strtod(scientific, nullptr)) == value) break;
    }
    const char* e = std::strchr(scientific, 'e');
    const int exponent = e ? std::atoi(e + 1) : 0;
    char fixed[400];
    if (exponent >= digits - 1) {
        // Whole: the digits, then zeros up to the exponent.
        std::snprintf(fixed, sizeof fixed, "%.0f", v);
    } else {
        std::snprintf(fixed, sizeof fixed, "%.*f", digits - 1 - exponent, v);
    }
    return std::strlen(fixed) <= std::strlen(scientific) ? fixed : scientific;
}

template <class T>
std::string shortest(T value) {
#if defined(__cpp_lib_to_chars)
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec == std::errc()) return std::string(buffer, end);
#endif
    return shortestByPrinting(value);
}

}  // namespace

std::string shortestText(double value) { return shortest(value); }
std::string shortestText(float value) { return shortest(value); }

std::string detail::shortestTextByPrinting(double value) { return shortestByPrinting(value); }
std::string detail::shortestTextByPrinting(float value) { return shortestByPrinting(value); }

}  // namespace pk

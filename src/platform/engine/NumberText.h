#pragma once
#include <string>

namespace pk {

// The shortest decimal text that reads back as the same value: 10 -> "10", 2.5 -> "2.5",
// 0.1f -> "0.1". Infinities and NaN read "inf", "-inf" and "nan".
std::string shortestText(double value);
std::string shortestText(float value);

namespace detail {
// What the two answer where the standard library has no floating-point to_chars.
std::string shortestTextByPrinting(double value);
std::string shortestTextByPrinting(float value);
}  // namespace detail

}  // namespace pk

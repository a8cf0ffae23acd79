/*
 * Runs small tables of doubles and floats through the default number writer and the printing one,
 * expecting the same shortest text from both, then tries the printing one alone on infinities, NaN
 * and the smallest denormal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/engine/NumberText.h"

using pk::shortestText;
using pk::detail::shortestTextByPrinting;

// Both ways of writing a number (to_chars where the library has it, printing where it has
// not) give the same text, and the text reads back as the same value.
TEST(NumberText, ShortestTextIsTheSameEitherWayAndReadsBack) {
    struct Case {
        double value;
        const char* text;
    };
    const Case doubles[] = {{10, "10"},       {2.5, "2.5"},     {0.1, "0.1"},         {-0.75, "-0.75"},
                            {1e-5, "1e-05"},  {1e20, "1e+20"},  {123456.789, "123456.789"},
                            {1.0 / 3, "0.3333333333333333"}, {0, "0"}};
    for (const Case& c : doubles) {
        EXPECT_EQ(shortestText(c.value), c.text) << c.text;
        EXPECT_EQ(shortestTextByPrinting(c.value), c.text) << c.text;
    }
    const Case floats[] = {{0.1f, "0.1"}, {16.5f, "16.5"}, {1.0f / 3, "0.33333334"}, {3e-7f, "3e-07"}};
    for (const Case& c : floats) {
        // The table holds doubles, so 0.1f arrives widened to 0.10000000149011612. Casting it back
        // restores the exact float and picks the float overload, which needs only "0.1".
        const float f = static_cast<float>(c.value);
        EXPECT_EQ(shortestText(f), c.text) << c.text;
        EXPECT_EQ(shortestTextByPrinting(f), c.text) << c.text;
        EXPECT_EQ(std::strtof(shortestTextByPrinting(f).c_str(), nullptr), f);
    }
    EXPECT_EQ(shortestTextByPrinting(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(shortestTextByPrinting(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(shortestTextByPrinting(std::nan("")), "nan");
    // The smallest positive double is checked by its value alone, so the test does not fix how its
    // digits are written.
    const double tiny = std::numeric_limits<double>::denorm_min();
    EXPECT_EQ(std::strtod(shortestTextByPrinting(tiny).c_str(), nullptr), tiny);
}

/*
 * Checks how moments in time are written, read back, parsed, moved and compared. The stamp tests
 * turn a local time into a 64-bit value holding UTC ticks and a flag, print it as decimal text,
 * and read it back as local time in the zone of the clock, so Clock::setFixed has to run before
 * the reading. The clock and the log are shared by all tests: a fixture puts the system clock
 * back, and logged errors are counted from a remembered position instead of from an emptied log.
 * The remaining tests cover strict parsing, fields that roll over, clamping at both ends of the
 * range, and elapsed time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"

using namespace pk;

namespace {

// Every test that reads a stamp back freezes the clock, because the offset used on the way
// back is the clock's; the system clock is restored whatever happens.
class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { Clock::useSystem(); }
};

// A text that does not parse is recorded as a failure with the text itself, and the caller goes on
// with a default DateTime instead of dereferencing an empty optional.
DateTime at(const char* iso, std::int32_t offset) {
    const auto dt = DateTime::parse(iso, offset);
    EXPECT_TRUE(dt.has_value()) << iso;
    return dt.value_or(DateTime{});
}

// The UTC field is 62 bits wide, so a negative tick count is stored with this amount added. The
// last tick of year 9999, about 3.16e18, stays below 2^62, about 4.61e18, so the two kinds do not
// overlap.
constexpr std::int64_t kTwoTo62 = std::int64_t{1} << 62;
// The top bit is the sign bit of the signed value, which is why the stamps checked here print with
// a minus.
constexpr std::uint64_t kLocalFlag = 0x8000'0000'0000'0000ULL;

// The flag does not fit in a signed 64-bit integer, so it is set in unsigned arithmetic and the
// result cast back. The field must already be wrapped into 0 to 2^62 - 1, or its own high bits
// would mix with the flags.
std::int64_t localStamp(std::int64_t utcField) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(utcField) | kLocalFlag);
}

// The cursor is passed by reference and carried from one call to the next, so a second call with
// the same cursor counts only the errors logged since the first.
std::size_t errorsSince(std::size_t& cursor) {
    std::size_t n = 0;
    for (const auto& line : Log::since(cursor))
        if (line.level == Log::Level::Error) ++n;
    return n;
}

}  // namespace

// A local wall-clock time and its zone, in seconds east of UTC: 3600 is one hour ahead, -10800
// three hours behind.
struct StampCase {
    const char* local;
    std::int32_t offset;
};

class ClockStampRoundTrip : public ClockTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(ClockStampRoundTrip, TextReadsBackToTheSameLocalMoment) {
    const auto [iso, offset] = GetParam();
    const DateTime local = at(iso, offset);
    Clock::setFixed(local);  // the zone the stamp is read back in

    const std::string text = toStampText(local);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], '-') << text;
    EXPECT_EQ(text.find_first_not_of("-0123456789"), std::string::npos) << text;
    // The text must be the plain decimal form of the value, with no rounding or extra formatting
    // on the way.
    ASSERT_EQ(parseInt64(text), toDateValue(local));

    // Low 62 bits carry UTC, wrapped by 2^62 when it falls before year 1.
    std::int64_t utc = local.ticks - std::int64_t{offset} * kTicksPerSecond;
    // For 00:30 on the first day of year 1 at offset 3600, the local 18e9 ticks less 36e9 give
    // -18e9, which is stored as 2^62 - 18e9.
    if (utc < 0) utc += kTwoTo62;
    EXPECT_EQ(toDateValue(local), localStamp(utc));

    const auto back = fromStampText(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->ticks, local.ticks) << back->iso();
    EXPECT_EQ(back->utcOffsetSeconds, offset);
    EXPECT_EQ(back->iso(), iso);
}

// In the last row 22:00 at three hours behind is 01:00 UTC on the first day of year 10000. That is
// beyond the range of a local time but still fits in the field, so it must come back unclamped.
INSTANTIATE_TEST_SUITE_P(Moments, ClockStampRoundTrip,
                         ::testing::Values(StampCase{"2026-12-23T04:00:00", 0},
                                           StampCase{"2026-12-23T23:59:00", 3600},
                                           StampCase{"2026-12-31T22:30:00", -10800},  // UTC is next year
                                           StampCase{"2024-02-29T02:00:00", 19800},   // UTC is the day before
                                           StampCase{"1970-01-01T00:00:00", -10800},
                                           StampCase{"0001-01-01T00:30:00", 3600},    // UTC before year 1
                                           StampCase{"0001-01-01T05:29:59", 19800},
                                           StampCase{"9999-12-31T23:59:59", 0},
                                           StampCase{"9999-12-31T22:00:00", -10800}));  // UTC past the end

TEST_F(ClockTest, KnownStampValue) {
    // 739972 days from 0001-01-01 to 2026-12-23, times 864e9 ticks a day, plus four hours.
    const DateTime local = DateTime::fromCivil(2026, 12, 23, 4, 0, 0, 0);
    ASSERT_EQ(local.ticks, 739'972 * kTicksPerDay + 4 * 3600 * kTicksPerSecond);
    ASSERT_EQ(local.ticks, 639'335'952'000'000'000);
    EXPECT_EQ(toDateValue(local), localStamp(639'335'952'000'000'000));
    // This is -2^63 + 639335952000000000: the flag contributes -2^63 and the ticks are added to
    // it.
    EXPECT_EQ(toStampText(local), "-8584036084854775808");

    Clock::setFixed(local);
    // Reading a literal instead of the text just written keeps the stored format fixed: a change
    // made alike to writer and reader would pass a round trip but fail here.
    const auto back = fromStampText("-8584036084854775808");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, local);
}

TEST_F(ClockTest, MomentBeforeYearOneInUtcWrapsAndReadsBack) {
    const DateTime local = DateTime::fromCivil(1, 1, 1, 0, 30, 0, 3600);
    const std::int64_t utc = -30 * 60 * kTicksPerSecond;
    EXPECT_EQ(toDateValue(local), localStamp(utc + kTwoTo62));
    // The value is -2^63 + 2^62 - 18e9, that is -2^62 less half an hour of ticks.
    EXPECT_EQ(toStampText(local), "-4611686036427387904");

    Clock::setFixed(local);
    const DateTime back = fromDateValue(toDateValue(local));
    EXPECT_EQ(back.ticks, 30 * 60 * kTicksPerSecond);
    EXPECT_EQ(back.utcOffsetSeconds, 3600);
}

TEST_F(ClockTest, ReadingBackUsesTheClockOffset) {
    // Stored in one zone, read in another: same UTC instant, the reader's wall clock.
    const DateTime written = at("2026-12-23T12:00:00", 3600);
    Clock::setFixed(at("2026-06-01T00:00:00", -10800));
    const DateTime read = fromDateValue(toDateValue(written));
    EXPECT_EQ(read.utcTicks(), written.utcTicks());
    // 12:00 at one hour ahead is 11:00 UTC, which is 08:00 for a reader three hours behind.
    EXPECT_EQ(read.iso(), "2026-12-23T08:00:00");
    EXPECT_EQ(Clock::utcOffsetAt(0), -10800);
}

TEST_F(ClockTest, OutOfRangeTicksAreLoggedAndClamped) {
    std::size_t cursor = Log::count();
    // The in-range moments on the right log nothing, so the two errors counted below come from the
    // two moments outside the range.
    EXPECT_EQ(toDateValue(DateTime{-5, 0}), toDateValue(DateTime{kMinTicks, 0}));
    EXPECT_EQ(toDateValue(DateTime{std::numeric_limits<std::int64_t>::max(), 0}),
              toDateValue(DateTime{kMaxTicks, 0}));
    EXPECT_EQ(errorsSince(cursor), 2u);

    // Read back where the local moment falls outside the range: the last moment written in
    // UTC, read an hour east; and -1, whose UTC field unwraps to one tick before year 1.
    Clock::setFixed(at("2026-01-01T00:00:00", 3600));
    EXPECT_EQ(fromDateValue(toDateValue(DateTime{kMaxTicks, 0})).ticks, kMaxTicks);
    // The offset must be 0 here: an hour east would lift the unwrapped -1 tick back into the range
    // and nothing would be clamped.
    Clock::setFixed(at("2026-01-01T00:00:00", 0));
    EXPECT_EQ(fromStampText("-1")->ticks, kMinTicks);
    EXPECT_EQ(errorsSince(cursor), 2u);
}

TEST(ClockParse, Int64) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // The whole text has to be one number: no spaces, no trailing characters, at most one sign.
    // Leading zeros and a plus are accepted. Both limits of the type parse, while one above the
    // maximum gives nullopt instead of wrapping or saturating.
    const Case cases[] = {
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12x", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"+-5", std::nullopt},
        {"-+5", std::nullopt},
        {"--5", std::nullopt},
        {"0x10", std::nullopt},
        {"-5", -5},
        {"+7", 7},
        {"0", 0},
        {"-0", 0},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(parseInt64(c.text), c.value) << '"' << c.text << '"';
    // The explicit length of 4 keeps the text after the NUL; without it the string would end at
    // "12" and parse. The literal is split so that the 3 is not taken as part of the octal escape.
    EXPECT_FALSE(parseInt64(std::string("12\0" "3", 4)).has_value()) << "embedded NUL";
    EXPECT_FALSE(fromStampText("not a stamp").has_value());
}

TEST(ClockParse, IsoLocal) {
    const auto dt = DateTime::parse("2026-12-23T23:59:00", 19800);
    ASSERT_TRUE(dt.has_value());
    EXPECT_EQ(dt->year(), 2026);
    EXPECT_EQ(dt->month(), 12);
    EXPECT_EQ(dt->day(), 23);
    EXPECT_EQ(dt->hour(), 23);
    EXPECT_EQ(dt->minute(), 59);
    EXPECT_EQ(dt->second(), 0);
    // The offset is attached, not applied: the hour above is still 23.
    EXPECT_EQ(dt->utcOffsetSeconds, 19800);
    EXPECT_EQ(dt->iso(), "2026-12-23T23:59:00");
    EXPECT_TRUE(DateTime::parse("2024-02-29T00:00:00", 0).has_value());
    EXPECT_TRUE(DateTime::parse("0001-01-01T00:00:00", 0).has_value());

    // The layout is fixed, with two-digit fields, a T, and no zone suffix, and the date must
    // exist, so 29 February passes for 2024 but not for 2023.
    const char* rejected[] = {
        "2026-02-30T00:00:00", "2026-12-23 23:59:00", "2023-02-29T00:00:00", "2026-12-23T24:00:00",
        "2026-12-23T23:60:00", "2026-13-01T00:00:00", "0000-01-01T00:00:00", "2026-12-23T23:59:00Z",
        "2026-1-23T23:59:00",  "2026-12-23",          "",                    "+026-12-23T23:59:00",
    };
    std::size_t cursor = Log::count();
    for (const char* text : rejected) EXPECT_FALSE(DateTime::parse(text, 0).has_value()) << text;
    EXPECT_EQ(errorsSince(cursor), 0u) << "parse leaves logging to the caller";
}

TEST(ClockCivil, OutOfRangeFieldsRollOverAndAreLogged) {
    struct Case {
        int y, mo, d, h, mi, s;
        const char* iso;
    };
    const Case cases[] = {
        {2026, 12, 31, 25, 0, 0, "2027-01-01T01:00:00"},
        {2026, 13, 1, 0, 0, 0, "2027-01-01T00:00:00"},
        {2026, 3, 0, 0, 0, 0, "2026-02-28T00:00:00"},
        {2026, 1, 1, 0, 0, -1, "2025-12-31T23:59:59"},
        {1, 1, 1, 0, 0, -1, "0001-01-01T00:00:00"},   // clamped to the start
        {10000, 1, 1, 0, 0, 0, "9999-12-31T23:59:59"},  // clamped to the end
    };
    for (const auto& c : cases) {
        std::size_t cursor = Log::count();
        EXPECT_EQ(DateTime::fromCivil(c.y, c.mo, c.d, c.h, c.mi, c.s, 0).iso(), c.iso);
        // Exactly one error per call, also where the result is clamped as well as out of range in
        // its fields.
        EXPECT_EQ(errorsSince(cursor), 1u) << c.iso;
    }
}

TEST_F(ClockTest, FixedAdvanceAndSystem) {
    const DateTime start = at("2026-12-23T23:59:00", 3600);
    Clock::setFixed(start);
    EXPECT_TRUE(Clock::isFixed());
    EXPECT_EQ(Clock::now(), start);

    Clock::advance(90.0);
    EXPECT_EQ(Clock::now().iso(), "2026-12-24T00:00:30");
    EXPECT_EQ(Clock::now().utcOffsetSeconds, 3600);
    Clock::advance(-0.5);
    // 90 s forward and half a second back is 89.5 s, written as 895 tenths to keep the expected
    // value in integers.
    EXPECT_EQ(Clock::now().ticks, start.ticks + 895 * kTicksPerSecond / 10);

    std::size_t cursor = Log::count();
    const DateTime before = Clock::now();
    Clock::advance(std::nan(""));
    Clock::advance(std::numeric_limits<double>::infinity());
    EXPECT_EQ(Clock::now(), before);
    EXPECT_EQ(errorsSince(cursor), 2u);

    // Steps beyond the representable range land on its ends.
    for (double step : {9e11, 1e12, 1e300}) {
        Clock::setFixed(start);
        Clock::advance(step);
        EXPECT_EQ(Clock::now().ticks, kMaxTicks) << step;
        Clock::setFixed(start);
        Clock::advance(-step);
        EXPECT_EQ(Clock::now().ticks, kMinTicks) << -step;
    }

    Clock::useSystem();
    EXPECT_FALSE(Clock::isFixed());
    const auto systemUtc = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    const DateTime now = Clock::now();
    EXPECT_NEAR(static_cast<double>((now.utcTicks() - kUnixEpochTicks) / kTicksPerSecond),
                static_cast<double>(systemUtc), 5.0);

    // Advancing a system clock freezes it about that far ahead.
    Clock::advance(3600.0);
    EXPECT_TRUE(Clock::isFixed());
    EXPECT_NEAR(Clock::now().secondsSince(now), 3600.0, 5.0);
}

TEST(ClockElapsed, HoursSinceAroundADay) {
    struct Case {
        const char* earlier;
        const char* later;
        double hours;
        bool fullDay;
    };
    const Case cases[] = {
        {"2026-12-23T00:00:00", "2026-12-23T23:59:00", 23.0 + 59.0 / 60.0, false},
        {"2026-12-23T00:00:00", "2026-12-24T00:00:00", 24.0, true},
        {"2026-12-31T12:00:00", "2027-01-01T12:00:00", 24.0, true},
        {"2024-02-28T12:00:00", "2024-02-29T11:59:59", 24.0 - 1.0 / 3600.0, false},
        {"2026-12-24T00:00:00", "2026-12-23T00:00:00", -24.0, false},
    };
    for (const auto& c : cases) {
        const DateTime earlier = at(c.earlier, 0);
        const DateTime later = at(c.later, 0);
        EXPECT_DOUBLE_EQ(later.hoursSince(earlier), c.hours) << c.later;
        // The day counts as full at exactly 24 hours, so the division must give 24.0 without
        // rounding error, and one second less must stay below it.
        EXPECT_EQ(later.hoursSince(earlier) >= 24.0, c.fullDay) << c.later;
    }
    EXPECT_DOUBLE_EQ(at("2026-12-23T00:01:30", 0).secondsSince(at("2026-12-23T00:00:00", 0)), 90.0);
}

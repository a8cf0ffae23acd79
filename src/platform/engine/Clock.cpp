/*
 * Converts between civil dates, ticks and the stored 64-bit value, and supplies the current time
 * from the system or from a frozen moment. Text and mktime results become ticks through fromCivil,
 * and civil() splits ticks back into fields. A stored value holds UTC, so reading one asks Clock
 * for the offset at that instant, which is the frozen offset while the clock is frozen. The frozen
 * state is one static object, read and written under its mutex.
 */
#include "platform/engine/Clock.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/engine/Log.h"

namespace pk {
namespace {

namespace chr = std::chrono;

constexpr std::uint64_t kLocalFlag = 0x8000'0000'0000'0000ULL;
constexpr std::uint64_t kTickMask = 0x3FFF'FFFF'FFFF'FFFFULL;
constexpr std::int64_t kTwoTo62 = std::int64_t{1} << 62;
constexpr std::int64_t kMaxSeconds = kMaxTicks / kTicksPerSecond;

// Days from 1970-01-01 back to 0001-01-01 (negative).
constexpr std::int64_t kDay0 = chr::sys_days{chr::year{1} / chr::January / 1}.time_since_epoch().count();
// Ties the literal in the header to the calendar: 719,162 days times 864,000,000,000 ticks is
// 621,355,968,000,000,000. The next check does the same for the last tick of year 9999.
static_assert(-kDay0 * kTicksPerDay == kUnixEpochTicks);
static_assert(kMaxTicks ==
              (chr::sys_days{chr::year{10000} / chr::January / 1}.time_since_epoch().count() - kDay0) *
                      kTicksPerDay -
                  1);

std::int64_t clampTicks(std::int64_t ticks) { return std::clamp(ticks, kMinTicks, kMaxTicks); }

struct Civil {
    chr::year_month_day ymd;
    std::int64_t secondOfDay;
};

Civil civil(std::int64_t ticks) {
    // After clamping, the ticks are zero or more, so plain division and remainder split the day
    // from the time of day without floorDiv.
    const std::int64_t t = clampTicks(ticks);
    const std::int64_t dayIndex = t / kTicksPerDay;
    const chr::sys_days day{chr::days{dayIndex + kDay0}};
    return {chr::year_month_day{day}, (t % kTicksPerDay) / kTicksPerSecond};
}

// Floor division, so instants before 1970 map to the right whole second.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // C++ division rounds toward zero, so an inexact negative quotient is one too high: -1 /
    // 10,000,000 gives 0 and is lowered to -1.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::int32_t systemOffsetAt(std::int64_t utcTicks) {
    const std::time_t secs = static_cast<std::time_t>(floorDiv(utcTicks - kUnixEpochTicks, kTicksPerSecond));
    std::tm tm{};
    if (!localtime_r(&secs, &tm)) return 0;  // outside what the C library can represent
    // tm_gmtoff counts seconds east of UTC, daylight saving included, so local time is UTC plus
    // this value.
    return static_cast<std::int32_t>(tm.tm_gmtoff);
}

DateTime systemNow() {
    using Tick = chr::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
    // system_clock counts from 1970, so adding the epoch moves the count to the year 1 base that
    // DateTime uses.
    const std::int64_t utc =
        chr::duration_cast<Tick>(chr::system_clock::now().time_since_epoch()).count() + kUnixEpochTicks;
    const std::int32_t offset = systemOffsetAt(utc);
    return DateTime{clampTicks(utc + std::int64_t{offset} * kTicksPerSecond), offset};
}

struct ClockState {
    std::mutex mutex;
    bool fixed = false;
    DateTime local;
};

ClockState& clockState() {
    static ClockState s;
    return s;
}

// Needs digits at both positions; parse checks the whole text before calling it.
int twoDigits(const std::string& s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

}  // namespace

DateTime DateTime::fromCivil(int year, int month, int day, int hour, int minute, int second,
                             std::int32_t utcOffsetSeconds) {
    // Fold the month into the year first so chrono only ever sees a valid month.
    const std::int64_t monthIndex = std::int64_t{year} * 12 + (month - 1);
    // Month 13 of 2023 has index 24,288, which floors to year 2024 and leaves month 1; month 0 of
    // 2023 becomes December 2022. The clamp keeps the year within what chr::year can hold.
    const std::int64_t y = std::clamp<std::int64_t>(floorDiv(monthIndex, 12), -1, 10000);
    const unsigned m = static_cast<unsigned>(monthIndex - floorDiv(monthIndex, 12) * 12) + 1;
    const chr::sys_days first{chr::year{static_cast<int>(y)} / chr::month{m} / 1};

    // Seconds fit easily in 64 bits even for silly inputs; ticks might not, so clamp first.
    const std::int64_t seconds = (first.time_since_epoch().count() - kDay0 + (std::int64_t{day} - 1)) * 86'400 +
                                 std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;

    // Used only to test the day against the length of its month, so 30 February fails. The clamps
    // keep year and day within what the chrono types hold and hide no error: year 30000 fails the
    // range test, and days 0 and 255 fail too.
    const chr::year_month_day ymd{chr::year{std::clamp(year, -30000, 30000)}, chr::month{static_cast<unsigned>(month)},
                                  chr::day{static_cast<unsigned>(std::clamp(day, 0, 255))}};
    const bool valid = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && ymd.ok() &&
                       hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
    if (!valid || seconds < 0 || seconds > kMaxSeconds) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "DateTime: invalid civil time %d-%d-%d %d:%d:%d, normalised and clamped", year,
                      month, day, hour, minute, second);
        Log::error(buf);
    }
    // Clamping whole seconds before multiplying keeps the product inside int64. The latest result
    // is therefore 23:59:59 on the last day, with no fraction.
    return DateTime{std::clamp<std::int64_t>(seconds, 0, kMaxSeconds) * kTicksPerSecond, utcOffsetSeconds};
}

std::optional<DateTime> DateTime::parseInSystemZone(const std::string& isoLocal) {
    // This pass validates the text and splits it into fields. Its ticks, read as if they were UTC,
    // also give the approximate instant for the fallback offset below.
    const std::optional<DateTime> given = parse(isoLocal, 0);
    if (!given) return std::nullopt;
    std::tm tm{};
    tm.tm_year = given->year() - 1900;
    tm.tm_mon = given->month() - 1;
    tm.tm_mday = given->day();
    tm.tm_hour = given->hour();
    tm.tm_min = given->minute();
    tm.tm_sec = given->second();
    // A negative value makes mktime work out for itself whether daylight saving applies.
    tm.tm_isdst = -1;
    // A return of -1 is also the correct answer for one second before 1970 UTC. A successful
    // mktime sets tm_isdst to zero or more, so only a flag that is still negative as well marks a
    // failure.
    if (std::mktime(&tm) == static_cast<std::time_t>(-1) && tm.tm_isdst < 0) {
        // Outside what the C library can represent: the offset in force now is the best guess.
        return parse(isoLocal, systemOffsetAt(given->ticks));
    }
    // mktime has normalised the fields (a skipped time moves on by the change) and filled in
    // the offset of the reading it chose.
    return fromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                     static_cast<std::int32_t>(tm.tm_gmtoff));
}

std::optional<DateTime> DateTime::parse(const std::string& s, std::int32_t utcOffsetSeconds) {
    if (s.size() != 19) return std::nullopt;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // With the length fixed at 19, the position alone decides what is allowed: separators at
        // 4, 7, 10, 13 and 16, digits elsewhere. Signs and spaces are thus refused before
        // twoDigits reads anything.
        const bool ok = i == 4 || i == 7 ? c == '-' : i == 10 ? c == 'T' : i == 13 || i == 16 ? c == ':'
                                                                                                : c >= '0' && c <= '9';
        if (!ok) return std::nullopt;
    }
    const int year = twoDigits(s, 0) * 100 + twoDigits(s, 2);
    const int month = twoDigits(s, 5), day = twoDigits(s, 8);
    const int hour = twoDigits(s, 11), minute = twoDigits(s, 14), second = twoDigits(s, 17);
    const chr::year_month_day ymd{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                                  chr::day{static_cast<unsigned>(day)}};
    // chrono accepts year 0, but ticks begin at year 1, so the year needs its own test. Text that
    // passes here is a valid time for fromCivil, which then logs nothing.
    if (year < 1 || !ymd.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return fromCivil(year, month, day, hour, minute, second, utcOffsetSeconds);
}

// Each of these getters splits the ticks afresh, and ticks outside the range read as the nearer
// end of it.
int DateTime::year() const { return static_cast<int>(civil(ticks).ymd.year()); }
int DateTime::month() const { return static_cast<int>(static_cast<unsigned>(civil(ticks).ymd.month())); }
int DateTime::day() const { return static_cast<int>(static_cast<unsigned>(civil(ticks).ymd.day())); }
int DateTime::hour() const { return static_cast<int>(civil(ticks).secondOfDay / 3600); }
int DateTime::minute() const { return static_cast<int>(civil(ticks).secondOfDay / 60 % 60); }
int DateTime::second() const { return static_cast<int>(civil(ticks).secondOfDay % 60); }

std::string DateTime::iso() const {
    const Civil c = civil(ticks);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(c.ymd.year()),
                  static_cast<unsigned>(c.ymd.month()), static_cast<unsigned>(c.ymd.day()),
                  static_cast<int>(c.secondOfDay / 3600), static_cast<int>(c.secondOfDay / 60 % 60),
                  static_cast<int>(c.secondOfDay % 60));
    return buf;
}

double DateTime::secondsSince(const DateTime& earlier) const {
    // Offsets play no part. From 01:00 at offset 0 to 03:00 at offset 3600 gives 7200 seconds,
    // although the instants are 3600 apart; subtract utcTicks() for elapsed time.
    return static_cast<double>(ticks - earlier.ticks) / static_cast<double>(kTicksPerSecond);
}

double DateTime::hoursSince(const DateTime& earlier) const { return secondsSince(earlier) / 3600.0; }

std::int64_t toDateValue(const DateTime& local) {
    std::int64_t ticks = local.ticks;
    if (ticks < kMinTicks || ticks > kMaxTicks) {
        Log::error("toDateValue: local ticks " + std::to_string(ticks) + " out of range, clamped");
        ticks = clampTicks(ticks);
    }
    std::int64_t utc = ticks - std::int64_t{local.utcOffsetSeconds} * kTicksPerSecond;
    // A moment just after year 1 in a zone east of UTC has a negative UTC count; it is kept
    // in the 62-bit field by wrapping, and unwrapped on the way back.
    if (utc < 0) utc += kTwoTo62;
    // The mask clears the top two bits and the flag then sets the highest, which makes the signed
    // result negative.
    const std::uint64_t bits = (static_cast<std::uint64_t>(utc) & kTickMask) | kLocalFlag;
    return static_cast<std::int64_t>(bits);
}

DateTime fromDateValue(std::int64_t value) {
    // Both top bits are dropped without being examined, so the low 62 bits are read as UTC
    // whatever the marking.
    std::int64_t utc = static_cast<std::int64_t>(static_cast<std::uint64_t>(value) & kTickMask);
    // Real dates end near 3.16e18 and the field at about 4.61e18, so a value in its last day is a
    // wrapped negative. Midnight starting year 1 at offset 3600 is stored as 2^62 - 36,000,000,000
    // and comes back as -36,000,000,000.
    if (utc > kTwoTo62 - kTicksPerDay) utc -= kTwoTo62;
    // The value does not record the offset it was written with. Read under another zone, the
    // instant stays the same while the local time differs.
    const std::int32_t offset = Clock::utcOffsetAt(utc);
    const std::int64_t local = utc + std::int64_t{offset} * kTicksPerSecond;
    if (local < kMinTicks || local > kMaxTicks)
        Log::error("fromDateValue: " + std::to_string(value) + " is outside the date range here, clamped");
    return DateTime{clampTicks(local), offset};
}

std::string toStampText(const DateTime& local) { return std::to_string(toDateValue(local)); }

std::optional<DateTime> fromStampText(const std::string& text) {
    const auto value = parseInt64(text);
    if (!value) return std::nullopt;
    return fromDateValue(*value);
}

std::optional<std::int64_t> parseInt64(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const bool plus = first != last && *first == '+';
    if (plus) ++first;  // from_chars takes '-' itself but not '+'
    // Require a digit, or a '-' (with no '+' before it) then a digit, so "+-5" and "-" fail.
    const char* digits = !plus && first != last && *first == '-' ? first + 1 : first;
    // The end is tested first, so an empty text or a lone sign is refused without reading past it.
    if (digits == last || *digits < '0' || *digits > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // from_chars stops at the first character it cannot use, so "12a" leaves end short of last. A
    // number too big for int64 sets ec instead.
    if (ec != std::errc{} || end != last) return std::nullopt;
    return value;
}

DateTime Clock::now() {
    auto& s = clockState();
    {
        std::lock_guard lock(s.mutex);
        // The copy is made under the lock, so its ticks and offset belong to the same setting.
        if (s.fixed) return s.local;
    }
    return systemNow();
}

std::int32_t Clock::utcOffsetAt(std::int64_t utcTicks) {
    auto& s = clockState();
    {
        std::lock_guard lock(s.mutex);
        // A frozen clock has one offset for every instant, so converted dates do not depend on the
        // machine's zone.
        if (s.fixed) return s.local.utcOffsetSeconds;
    }
    return systemOffsetAt(utcTicks);
}

void Clock::setFixed(const DateTime& local) {
    DateTime frozen = local;
    if (local.ticks < kMinTicks || local.ticks > kMaxTicks) {
        Log::error("Clock::setFixed: ticks " + std::to_string(local.ticks) + " out of range, clamped");
        frozen.ticks = clampTicks(local.ticks);
    }
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    s.fixed = true;
    s.local = frozen;
}

void Clock::advance(double seconds) {
    // std::clamp would let NaN through, and llround has no defined result for it.
    if (!std::isfinite(seconds)) {
        Log::error("Clock::advance: ignoring non-finite step");
        return;
    }
    // Anything beyond the whole range lands on an end anyway. The bound keeps the step and
    // ticks + step inside int64: the range is about 3.2e11 s, and 4e11 s is 4e18 ticks.
    constexpr double kStepBound = 4e11;
    static_assert(kStepBound > static_cast<double>(kMaxSeconds));
    static_assert(kStepBound * kTicksPerSecond + static_cast<double>(kMaxTicks) < 9.2e18);
    const double bounded = std::clamp(seconds, -kStepBound, kStepBound);
    // Rounds to the nearest tick: 0.5 s becomes 5,000,000. A negative step moves the clock back.
    const std::int64_t step = std::llround(bounded * static_cast<double>(kTicksPerSecond));
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    if (!s.fixed) {
        // systemNow does not take this mutex, so calling it with the lock held cannot deadlock.
        // Freezing and stepping under one lock keeps other threads from seeing the clock frozen
        // but not yet moved.
        s.local = systemNow();
        s.fixed = true;
    }
    // The offset stays as it was however far the clock moves, so crossing a daylight-saving change
    // does not shift the local time.
    s.local.ticks = clampTicks(s.local.ticks + step);
}

void Clock::useSystem() {
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    // The old moment stays in s.local but is not read while fixed is false, and a later advance
    // starts from the system time again.
    s.fixed = false;
}

bool Clock::isFixed() {
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    return s.fixed;
}

}  // namespace pk

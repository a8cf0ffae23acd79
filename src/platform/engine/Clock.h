#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pk {

// Ticks are 100 ns units counted from 0001-01-01 00:00:00 (proleptic Gregorian).
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
constexpr std::int64_t kMinTicks = 0;                               // 0001-01-01T00:00:00
constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;       // 9999-12-31T23:59:59.9999999
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;   // 1970-01-01T00:00:00

// A local date and time together with the UTC offset that was in force for it.
struct DateTime {
    std::int64_t ticks = 0;  // local ticks since 0001-01-01 00:00:00
    std::int32_t utcOffsetSeconds = 0;

    // Out-of-range fields are normalised (e.g. 25:00 rolls into the next day), logged,
    // and the result clamped to the representable range.
    static DateTime fromCivil(int year, int month, int day, int hour, int minute, int second,
                              std::int32_t utcOffsetSeconds);
    // Exactly "YYYY-MM-DDTHH:MM:SS"; nullopt on anything else or on an impossible date.
    // Silent: the caller knows what the text was and logs with that context.
    static std::optional<DateTime> parse(const std::string& isoLocal, std::int32_t utcOffsetSeconds);
    // The same text as a local time of the system's time zone, with the offset in force at
    // that time. A time that a daylight-saving change skips or repeats is read as the C
    // library's mktime reads it with daylight saving unknown.
    static std::optional<DateTime> parseInSystemZone(const std::string& isoLocal);

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    std::string iso() const;  // "YYYY-MM-DDTHH:MM:SS" (sub-second ticks dropped)

    std::int64_t utcTicks() const { return ticks - std::int64_t{utcOffsetSeconds} * kTicksPerSecond; }
    double secondsSince(const DateTime& earlier) const;  // difference of the local ticks
    double hoursSince(const DateTime& earlier) const;

    bool operator==(const DateTime&) const = default;
};

// The stored 64-bit date value: UTC ticks in the low 62 bits, top bit marking "local".
// Always negative as a signed integer.
std::int64_t toDateValue(const DateTime& local);
// Reads a date value back to local time, using Clock::utcOffsetAt for the offset.
DateTime fromDateValue(std::int64_t value);
std::string toStampText(const DateTime& local);  // decimal text of toDateValue
// Decimal stamp text back to a local moment; nullopt if the text is not a 64-bit integer.
std::optional<DateTime> fromStampText(const std::string& text);

// Whole text must be an optional '-' or '+' followed by digits, within int64 range.
std::optional<std::int64_t> parseInt64(const std::string& text);

// The game's view of "now". Tests and the automation driver freeze and move it.
// All members are safe to call from any thread.
class Clock {
public:
    static DateTime now();
    // Offset in force at a UTC instant: the system zone's, or the frozen clock's offset.
    static std::int32_t utcOffsetAt(std::int64_t utcTicks);
    static void setFixed(const DateTime& local);
    // Moves a frozen clock on; a system clock becomes frozen at now() + seconds.
    static void advance(double seconds);
    static void useSystem();
    static bool isFixed();
};

}  // namespace pk

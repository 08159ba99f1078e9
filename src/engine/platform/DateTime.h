#pragma once
// A calendar date and time of day to the millisecond (years 1 to 9999), without a time zone: Now is the
// local clock, UtcNow the UTC one. Values are immutable; the Add* members give new ones.
//
// Text: ToString(format) takes the custom pattern letters yyyy yy MM M dd d HH H hh h mm m ss s fff ff f tt,
// with '\' escaping one character and '...' quoting; anything else is copied. The default format is
// "yyyy-MM-dd HH:mm:ss". Parse reads "yyyy-MM-dd", "yyyy/MM/dd" or "yyyy.MM.dd", optionally followed by
// " HH:mm", " HH:mm:ss" or those with 'T', fractional seconds ".f..." and a trailing 'Z'.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Object.h"

namespace hearth::engine {

class DateTime : public core::Object {
public:
    static constexpr std::int64_t kMsPerDay = 86'400'000;

    // Throws core::Error for a field out of its range (month 1-12, day within the month, ...).
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

    static std::shared_ptr<DateTime> Now();
    static std::shared_ptr<DateTime> UtcNow();
    static std::shared_ptr<DateTime> Today();
    // Throws core::Error naming the text when it is not a date and time.
    static std::shared_ptr<DateTime> Parse(const std::string& text);
    static std::shared_ptr<DateTime> TryParse(const std::string& text); // null when not parseable
    static std::shared_ptr<DateTime> FromMilliseconds(std::int64_t ms); // since 0001-01-01 00:00
    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    int year() const;
    int month() const;
    int day() const;
    int hour() const { return static_cast<int>(timeOfDay() / 3'600'000); }
    int minute() const { return static_cast<int>(timeOfDay() / 60'000 % 60); }
    int second() const { return static_cast<int>(timeOfDay() / 1000 % 60); }
    int millisecond() const { return static_cast<int>(timeOfDay() % 1000); }
    int dayOfWeek() const; // 0 Sunday .. 6 Saturday
    int dayOfYear() const;
    std::int64_t milliseconds() const { return ms_; }

    std::shared_ptr<DateTime> AddMilliseconds(double ms) const;
    std::shared_ptr<DateTime> AddSeconds(double s) const { return AddMilliseconds(s * 1000); }
    std::shared_ptr<DateTime> AddMinutes(double m) const { return AddMilliseconds(m * 60'000); }
    std::shared_ptr<DateTime> AddHours(double h) const { return AddMilliseconds(h * 3'600'000); }
    std::shared_ptr<DateTime> AddDays(double d) const { return AddMilliseconds(d * kMsPerDay); }
    // Keeps the day, clamped to the new month's length.
    std::shared_ptr<DateTime> AddMonths(int months) const;
    std::shared_ptr<DateTime> AddYears(int years) const { return AddMonths(years * 12); }

    int CompareTo(const DateTime& other) const { return ms_ < other.ms_ ? -1 : (ms_ > other.ms_ ? 1 : 0); }
    // This minus the other, in seconds.
    double SecondsSince(const DateTime& other) const { return static_cast<double>(ms_ - other.ms_) / 1000; }
    // Seconds since 1970-01-01 00:00, as the value's fields read.
    double unixSeconds() const;

    std::string ToString(const std::string& format = "yyyy-MM-dd HH:mm:ss") const;

private:
    explicit DateTime(std::int64_t ms) : ms_(ms) {}
    std::int64_t timeOfDay() const { return ms_ % kMsPerDay; }
    static std::shared_ptr<DateTime> fromClock(bool utc);

    std::int64_t ms_ = 0; // since 0001-01-01 00:00:00.000
};

} // namespace hearth::engine

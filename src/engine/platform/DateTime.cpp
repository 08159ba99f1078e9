/*
 * Keeps a moment as one count of milliseconds since 0001-01-01 and works the calendar fields out
 * of it when asked. The day part passes through two conversion helpers that count days from 1970,
 * so kEpochDays is added or taken off on the way. Fields enter through the checking constructor
 * and counts through FromMilliseconds, which between them hold the range to years 1 to 9999.
 * Adding time makes a new object by one of these two routes. Text is read by TryParse, with Parse
 * as its throwing form, and the last block publishes the type to scripts.
 */
#include "engine/platform/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::engine {

namespace {

// 3,652,059 is the number of days in years 1 to 9999; one millisecond less is the last moment that
// fits.
constexpr std::int64_t kMaxMs = 3'652'059LL * DateTime::kMsPerDay - 1; // 9999-12-31 23:59:59.999

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the usual era-based conversion).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, which puts the leap day at its very end; January and
    // February therefore belong to the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 gives the days before a month: 0 for March, 31
    // for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 the days from 0000-03-01 to
    // 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    int year;
    int month;
    int day;
};

Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters only on day 146096,
    // the final one of the 400 years: it keeps the result at 399 where it would otherwise reach
    // 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // Undoes the March start: January and February go back to the following calendar year.
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// The value is -719162, so subtracting it from a 1970-based day number gives days since
// 0001-01-01, and adding it goes the other way.
const std::int64_t kEpochDays = daysFromCivil(1, 1, 1); // 0001-01-01 in days since 1970

Civil civilOf(std::int64_t ms) { return civilFromDays(ms / DateTime::kMsPerDay + kEpochDays); }

void checkRange(const char* what, int value, int low, int high) {
    if (value < low || value > high)
        throw core::Error(std::string("DateTime: ") + what + " " + std::to_string(value) + " is outside " +
                          std::to_string(low) + ".." + std::to_string(high));
}

// The test is written as a negation so that NaN fails it too. It must come before the cast, since
// converting a double that does not fit an integer is undefined.
std::shared_ptr<DateTime> checkedMs(double ms) {
    if (!(ms >= 0 && ms <= static_cast<double>(kMaxMs)))
        throw core::Error("DateTime: the result is outside years 1 to 9999");
    return DateTime::FromMilliseconds(static_cast<std::int64_t>(ms));
}

// Reads exactly `width` digits (or 1..width when `width` is negative) at `p`.
bool digits(const std::string& s, std::size_t& p, int width, int& out) {
    const int most = width < 0 ? -width : width;
    int n = 0;
    out = 0;
    while (n < most && p < s.size() && s[p] >= '0' && s[p] <= '9') {
        out = out * 10 + (s[p++] - '0');
        ++n;
    }
    // On failure p may already have moved past some digits, so callers give up rather than try
    // again. With width -2, "123" yields 12 and leaves the 3 unread.
    return width < 0 ? n > 0 : n == width;
}

std::string twoDigits(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

} // namespace

// The year and month are checked before the day, because the day's upper limit depends on both.
// For 1970-01-01 the day count is 0 - (-719162) = 719162.
DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    checkRange("year", year, 1, 9999);
    checkRange("month", month, 1, 12);
    checkRange("day", day, 1, DaysInMonth(year, month));
    checkRange("hour", hour, 0, 23);
    checkRange("minute", minute, 0, 59);
    checkRange("second", second, 0, 59);
    checkRange("millisecond", millisecond, 0, 999);
    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDays;
    ms_ = days * kMsPerDay + ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
}

bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month check guards the table index, so a bad month throws; TryParse has to test the month
// itself before calling this.
int DateTime::DaysInMonth(int year, int month) {
    checkRange("month", month, 1, 12);
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : lengths[month - 1];
}

// Uses new because make_shared cannot reach the private constructor. That constructor checks
// nothing, so the range test here is what protects the value.
std::shared_ptr<DateTime> DateTime::FromMilliseconds(std::int64_t ms) {
    if (ms < 0 || ms > kMaxMs) throw core::Error("DateTime: the time is outside years 1 to 9999");
    return std::shared_ptr<DateTime>(new DateTime(ms));
}

std::shared_ptr<DateTime> DateTime::fromClock(bool utc) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so the two parts belong to one moment.
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    if (utc) gmtime_r(&secs, &tm);
    else localtime_r(&secs, &tm);
    // tm counts years from 1900 and months from 0. A leap second, reported as 60, becomes 59
    // because the constructor would reject it.
    return std::make_shared<DateTime>(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                      tm.tm_sec < 60 ? tm.tm_sec : 59, ms);
}

std::shared_ptr<DateTime> DateTime::Now() { return fromClock(false); }
std::shared_ptr<DateTime> DateTime::UtcNow() { return fromClock(true); }
std::shared_ptr<DateTime> DateTime::Today() {
    // The clock is read once; a second reading for the time of day could fall on the other side of
    // midnight.
    const auto now = Now();
    return FromMilliseconds(now->ms_ - now->timeOfDay());
}

int DateTime::year() const { return civilOf(ms_).year; }
int DateTime::month() const { return civilOf(ms_).month; }
int DateTime::day() const { return civilOf(ms_).day; }
// Day 0 gives 1, Monday; 0001-01-07 is day 6 and gives 7 % 7 = 0, Sunday.
int DateTime::dayOfWeek() const { return static_cast<int>((ms_ / kMsPerDay + 1) % 7); } // 0001-01-01: a Monday
int DateTime::dayOfYear() const {
    const Civil c = civilOf(ms_);
    return static_cast<int>(ms_ / kMsPerDay - (DateTime(c.year, 1, 1).ms_ / kMsPerDay)) + 1;
}

double DateTime::unixSeconds() const {
    return static_cast<double>(ms_ + kEpochDays * kMsPerDay) / 1000;
}

// Rounds to whole milliseconds, halves away from zero, so adding 0.0006 seconds adds 1 ms. The sum
// stays a double until checkedMs has accepted it.
std::shared_ptr<DateTime> DateTime::AddMilliseconds(double ms) const {
    return checkedMs(static_cast<double>(ms_) + std::round(ms));
}

std::shared_ptr<DateTime> DateTime::AddMonths(int months) const {
    const Civil c = civilOf(ms_);
    // Months are counted from year 0, so January of year 1 is 12 and anything lower is too early.
    // 2024-01-31 plus one month gives 24289, which is year 2024, month 2, and the day drops from
    // 31 to 29.
    const long total = static_cast<long>(c.year) * 12 + (c.month - 1) + months;
    const int year = static_cast<int>(total / 12), month = static_cast<int>(total % 12) + 1;
    if (total < 12 || year > 9999) throw core::Error("DateTime: the result is outside years 1 to 9999");
    const int day = std::min(c.day, DaysInMonth(year, month));
    const auto start = DateTime(year, month, day);
    return FromMilliseconds(start.ms_ + timeOfDay());
}

// Walks the format in runs of one repeated character; the length of the run picks the width, so
// "M" writes 3 and "MM" writes 03.
std::string DateTime::ToString(const std::string& format) const {
    const Civil c = civilOf(ms_);
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        const char ch = format[i];
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == ch) ++run;
        auto number = [&](int v, std::size_t width) {
            std::string s = std::to_string(v);
            while (s.size() < width) s.insert(s.begin(), '0');
            out += s;
        };
        switch (ch) {
        case 'y':
            // Four or more letters pad the full year to that width; two or three give its last two
            // digits padded to two, and one gives them unpadded.
            if (run >= 4) number(c.year, run);
            else number(c.year % 100, run == 1 ? 1 : 2);
            break;
        case 'M': number(c.month, run >= 2 ? 2 : 1); break;
        case 'd': number(c.day, run >= 2 ? 2 : 1); break;
        case 'H': number(hour(), run >= 2 ? 2 : 1); break;
        // Hours 0 and 12 both read as 12 on the twelve-hour clock.
        case 'h': number(hour() % 12 == 0 ? 12 : hour() % 12, run >= 2 ? 2 : 1); break;
        case 'm': number(minute(), run >= 2 ? 2 : 1); break;
        case 's': number(second(), run >= 2 ? 2 : 1); break;
        case 'f': {
            // Cuts digits off without rounding: 987 ms is "98" for ff and "9" for f. Letters past
            // the third add nothing.
            const std::size_t width = std::min<std::size_t>(run, 3);
            int v = millisecond();
            for (std::size_t k = width; k < 3; ++k) v /= 10;
            number(v, width);
            break;
        }
        case 't': out += run >= 2 ? (hour() < 12 ? "AM" : "PM") : (hour() < 12 ? "A" : "P"); break;
        case '\\':
            if (i + 1 < format.size()) out += format[i + 1];
            // Steps over the backslash and the character it escapes, not over the run, so two
            // backslashes write one. A lone backslash at the end writes nothing.
            i += 2;
            continue;
        case '\'': {
            // A quote without its partner takes the rest of the format as literal text.
            const std::size_t end = format.find('\'', i + 1);
            out += format.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? format.size() : end + 1;
            continue;
        }
        default: out.append(run, ch); break;
        }
        i += run;
    }
    return out;
}

std::shared_ptr<DateTime> DateTime::TryParse(const std::string& text) {
    std::size_t p = 0;
    while (p < text.size() && text[p] == ' ') ++p;
    int y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
    if (!digits(text, p, 4, y) || p >= text.size()) return nullptr;
    const char sep = text[p];
    if (sep != '-' && sep != '/' && sep != '.') return nullptr;
    ++p;
    // The second separator must equal the first, so "2024-03/05" is refused, while "2024-3-5" is
    // accepted.
    if (!digits(text, p, -2, mo) || p >= text.size() || text[p++] != sep || !digits(text, p, -2, d)) return nullptr;
    if (p < text.size() && (text[p] == ' ' || text[p] == 'T')) {
        ++p;
        if (!digits(text, p, -2, h) || p >= text.size() || text[p++] != ':' || !digits(text, p, 2, mi)) return nullptr;
        if (p < text.size() && text[p] == ':') {
            ++p;
            if (!digits(text, p, 2, s)) return nullptr;
            if (p < text.size() && text[p] == '.') {
                ++p;
                // The scale goes 100, 10, 1, then 0, so ".5" is 500 ms and ".1239" is 123 ms:
                // later digits are read but add nothing.
                int scale = 100, n = 0;
                while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
                    ms += (text[p++] - '0') * scale;
                    scale /= 10;
                    ++n;
                }
                if (n == 0) return nullptr;
            }
        }
        // The Z is accepted only after a time and shifts nothing; the fields stay as written.
        if (p < text.size() && text[p] == 'Z') ++p;
    }
    while (p < text.size() && text[p] == ' ') ++p;
    if (p != text.size()) return nullptr;
    // The month is tested before DaysInMonth, which would throw where this method has to return
    // null.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59) return nullptr;
    return std::make_shared<DateTime>(y, mo, d, h, mi, s, ms);
}

std::shared_ptr<DateTime> DateTime::Parse(const std::string& text) {
    auto parsed = TryParse(text);
    if (!parsed) throw core::Error("DateTime.Parse: \"" + text + "\" is not a date and time");
    return parsed;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<DateTime>(r, "DateTime")
        // DateTime.New(year, month, day [, hour, minute, second [, millisecond]])
        .rawConstructor(+[](const core::Value* args, std::size_t n) -> core::Value {
            if (n < 3 || n > 7) throw core::Error("DateTime.New: takes year, month, day and up to four time fields");
            // Time fields the script leaves out stay 0; the first three entries are overwritten,
            // since at least three arguments are required.
            int f[7] = {0, 1, 1, 0, 0, 0, 0};
            for (std::size_t i = 0; i < n; ++i) {
                if (!args[i].isNumber()) throw core::Error("DateTime.New: argument #" + std::to_string(i + 1) + " is not a number");
                f[i] = static_cast<int>(args[i].asInt64());
            }
            return std::make_shared<DateTime>(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
        })
        .staticProperty("Now", &DateTime::Now)
        .staticProperty("UtcNow", &DateTime::UtcNow)
        .staticProperty("Today", &DateTime::Today)
        .staticMethod("Parse", &DateTime::Parse)
        .staticMethod("TryParse", &DateTime::TryParse)
        .staticMethod("IsLeapYear", &DateTime::IsLeapYear)
        .staticMethod("DaysInMonth", &DateTime::DaysInMonth)
        .staticMethod("Compare", +[](const DateTime& a, const DateTime& b) { return a.CompareTo(b); })
        .property("Year", &DateTime::year)
        .property("Month", &DateTime::month)
        .property("Day", &DateTime::day)
        .property("Hour", &DateTime::hour)
        .property("Minute", &DateTime::minute)
        .property("Second", &DateTime::second)
        .property("Millisecond", &DateTime::millisecond)
        .property("DayOfWeek", &DateTime::dayOfWeek)
        .property("DayOfYear", &DateTime::dayOfYear)
        .property("Date", +[](DateTime& t) { return t.AddMilliseconds(-static_cast<double>(t.milliseconds() % DateTime::kMsPerDay)); })
        .property("UnixSeconds", &DateTime::unixSeconds)
        .method("AddMilliseconds", &DateTime::AddMilliseconds)
        .method("AddSeconds", &DateTime::AddSeconds)
        .method("AddMinutes", &DateTime::AddMinutes)
        .method("AddHours", &DateTime::AddHours)
        .method("AddDays", &DateTime::AddDays)
        .method("AddMonths", &DateTime::AddMonths)
        .method("AddYears", &DateTime::AddYears)
        .method("CompareTo", +[](DateTime& a, const DateTime& b) { return a.CompareTo(b); })
        .method("Equals", +[](DateTime& a, const DateTime& b) { return a.CompareTo(b) == 0; })
        .method("SecondsSince", +[](DateTime& a, const DateTime& b) { return a.SecondsSince(b); })
        .method("ToString", +[](DateTime& t, std::optional<std::string> format) {
            return format ? t.ToString(*format) : t.ToString();
        });
});

} // namespace hearth::engine

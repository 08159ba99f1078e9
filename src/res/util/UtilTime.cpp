// The utility service's clock and date-time comparison.
//
// DateTimeCompare accepts these forms (leading and trailing white space ignored):
//   date                yyyy-MM-dd or yyyy/MM/dd (month and day may have one digit)
//   date and time       the date, then "T" or one space, then HH:mm or HH:mm:ss (the hour may have one digit),
//                       optionally followed by a fraction of a second: "." or "," and 1 to 9 digits
//   zone (optional)     after a time: "Z", or +HH, +HHMM, +HH:MM (or "-"), with or without one space before it
// so ISO 8601 ("2024-05-01T08:30:00Z", "2024-05-01T08:30:00.125+07:00") and "yyyy-MM-dd HH:mm:ss" both work.
// A date without a time is midnight. A text without a zone is the device's local time; one with a zone is
// converted, so "2024-05-01T01:00:00Z" and "2024-05-01T08:00:00+07:00" are equal. Fields out of range (month
// 13, 30 February, hour 24, minute 60) make the text unparsable, and an unparsable text gives 1.
#include <cctype>
#include <chrono>
#include <ctime>
#include <optional>
#include <string_view>

#include "res/util/Util.h"

namespace hearth::res {

namespace {

class DateTimeReader {
public:
    explicit DateTimeReader(std::string_view s) : s_(s) {}

    // Nanoseconds since 1970-01-01 00:00:00 UTC, or nothing when the text is not one of the accepted forms.
    std::optional<long double> read() {
        skipSpace();
        int year, month, day;
        if (!digits(4, 4, year)) return std::nullopt;
        char separator = peek();
        if (separator != '-' && separator != '/') return std::nullopt;
        ++i_;
        if (!digits(1, 2, month) || peek() != separator) return std::nullopt;
        ++i_;
        if (!digits(1, 2, day)) return std::nullopt;
        if (month < 1 || month > 12 || day < 1 || day > daysIn(year, month)) return std::nullopt;

        int hour = 0, minute = 0, second = 0;
        long double fraction = 0;
        std::optional<int> offsetMinutes;
        if (peek() == 'T' || (peek() == ' ' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
            ++i_;
            if (!digits(1, 2, hour) || peek() != ':') return std::nullopt;
            ++i_;
            if (!digits(2, 2, minute)) return std::nullopt;
            if (peek() == ':') {
                ++i_;
                if (!digits(2, 2, second)) return std::nullopt;
                if (peek() == '.' || peek() == ',') {
                    ++i_;
                    long double scale = 0.1L;
                    std::size_t count = 0;
                    while (std::isdigit(static_cast<unsigned char>(peek()))) {
                        if (++count > 9) return std::nullopt;
                        fraction += (s_[i_++] - '0') * scale;
                        scale /= 10;
                    }
                    if (count == 0) return std::nullopt;
                }
            }
            if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
            if (peek() == ' ' && i_ + 1 < s_.size() && (s_[i_ + 1] == 'Z' || s_[i_ + 1] == '+' || s_[i_ + 1] == '-')) ++i_;
            if (peek() == 'Z') {
                ++i_;
                offsetMinutes = 0;
            } else if (peek() == '+' || peek() == '-') {
                const int sign = s_[i_++] == '-' ? -1 : 1;
                int oh, om = 0;
                if (!digits(2, 2, oh)) return std::nullopt;
                if (peek() == ':') {
                    ++i_;
                    if (!digits(2, 2, om)) return std::nullopt;
                } else if (std::isdigit(static_cast<unsigned char>(peek()))) {
                    if (!digits(2, 2, om)) return std::nullopt;
                }
                if (oh > 14 || om > 59) return std::nullopt;
                offsetMinutes = sign * (oh * 60 + om);
            }
        }
        skipSpace();
        if (i_ != s_.size()) return std::nullopt;

        std::int64_t seconds;
        if (offsetMinutes) {
            seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - *offsetMinutes * 60;
        } else {
            std::tm tm{};
            tm.tm_year = year - 1900;
            tm.tm_mon = month - 1;
            tm.tm_mday = day;
            tm.tm_hour = hour;
            tm.tm_min = minute;
            tm.tm_sec = second;
            tm.tm_isdst = -1; // let the zone rules decide whether summer time applies
            const std::time_t t = std::mktime(&tm);
            if (t == static_cast<std::time_t>(-1) && !(year == 1969 && month == 12 && day == 31)) {
                // Outside what the C library can map: fall back to the wall clock as if it were universal time.
                seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
            } else {
                seconds = static_cast<std::int64_t>(t);
            }
        }
        return static_cast<long double>(seconds) * 1e9L + fraction * 1e9L;
    }

private:
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    void skipSpace() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    bool digits(int min, int max, int& out) {
        int n = 0, value = 0;
        while (n < max && std::isdigit(static_cast<unsigned char>(peek()))) {
            value = value * 10 + (s_[i_++] - '0');
            ++n;
        }
        out = value;
        return n >= min;
    }
    static bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
    static int daysIn(int y, int m) {
        static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return m == 2 && leap(y) ? 29 : days[m - 1];
    }
    // Days since 1970-01-01 of a proleptic Gregorian date.
    static std::int64_t daysFromCivil(int y, int m, int d) {
        y -= m <= 2;
        const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

} // namespace

std::int64_t Util::GetTime() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int Util::DateTimeCompare(const std::string& t1, const std::string& t2) {
    const auto a = DateTimeReader(t1).read();
    const auto b = DateTimeReader(t2).read();
    if (!a || !b) return 1;
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

} // namespace hearth::res

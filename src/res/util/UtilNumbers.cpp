// The utility service's number conversions of script values: numbers round to the nearest integer with ties
// to even (what game scripts get from the platform's conversions: 2.5 gives 2, 3.5 gives 4), texts parse as
// decimal numbers, nothing gives 0, and any other kind of value is an error.
#include <charconv>
#include <cmath>
#include <limits>

#include "core/Error.h"
#include "res/util/Util.h"

namespace hearth::res {

namespace {

// Round half to even whatever the thread's floating-point rounding mode is.
double roundHalfEven(double d) {
    const double floor = std::floor(d);
    const double diff = d - floor;
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal integer with optional surrounding white space and one optional sign; the whole text must be used.
template <class I> I parseInteger(const std::string& text, const char* what) {
    std::string_view s = trimmed(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.front() == '+' || s.front() == '-')
        throw core::Error(std::string(what) + ": '" + text + "' is not a decimal integer");
    // Parse the magnitude as unsigned so that the most negative value fits too.
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (end != s.data() + s.size()) throw core::Error(std::string(what) + ": '" + text + "' is not a decimal integer");
    using U = std::make_unsigned_t<I>;
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(static_cast<U>(std::numeric_limits<I>::max())) + 1
                                         : static_cast<std::uint64_t>(std::numeric_limits<I>::max());
    if (ec == std::errc::result_out_of_range || magnitude > limit)
        throw core::Error(std::string(what) + ": '" + text + "' is out of range");
    if (negative) return static_cast<I>(0 - magnitude);
    return static_cast<I>(magnitude);
}

template <class I> I roundToInteger(double d, const char* what) {
    const double r = roundHalfEven(d);
    // The bounds are exact powers of two, so the comparison is exact.
    const double low = static_cast<double>(std::numeric_limits<I>::min());
    const double high = -low; // 2^31 or 2^63: the first value above the range
    if (!(r >= low && r < high)) throw core::Error(std::string(what) + ": " + std::to_string(d) + " is out of range");
    return static_cast<I>(r);
}

template <class I> I toInteger(const core::Value& o, const char* what) {
    if (o.isNil()) return 0;
    if (o.isInteger()) {
        if (o.kind() == core::ValueKind::UInt64) {
            const std::uint64_t u = o.asUInt64();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
                throw core::Error(std::string(what) + ": " + std::to_string(u) + " is out of range");
            return static_cast<I>(u);
        }
        const std::int64_t n = o.asInt64();
        if (n < std::numeric_limits<I>::min() || n > std::numeric_limits<I>::max())
            throw core::Error(std::string(what) + ": " + std::to_string(n) + " is out of range");
        return static_cast<I>(n);
    }
    if (o.isNumber()) return roundToInteger<I>(o.asNumber(), what);
    if (o.isText()) return parseInteger<I>(o.asText(), what);
    throw core::Error(std::string(what) + ": cannot convert a " + o.kindName() + " to a number");
}

} // namespace

std::int32_t Util::Int(const core::Value& o) { return toInteger<std::int32_t>(o, "Int"); }
std::int64_t Util::Long(const core::Value& o) { return toInteger<std::int64_t>(o, "Long"); }

float Util::Float(const core::Value& o) {
    float f = 0;
    if (o.isNil()) return 0;
    if (o.isNumber()) {
        f = static_cast<float>(o.asNumber());
    } else if (o.isText()) {
        f = ParseFloat(o.asText(), "Float");
    } else {
        throw core::Error(std::string("Float: cannot convert a ") + o.kindName() + " to a number");
    }
    // Rounded to 2 places after the conversion to single precision: 1.005 becomes the single nearest to it,
    // which lies just below, and so gives 1.
    if (!std::isfinite(f)) return f;
    const double scaled = static_cast<double>(f) * 100.0;
    if (std::fabs(scaled) >= 4503599627370496.0) return f; // 2^52: no fraction left to round
    return static_cast<float>(roundHalfEven(scaled) / 100.0);
}

float Util::ParseFloat(const std::string& text, const char* what) {
    // Decimal numbers with a point as the decimal separator (the invariant format: configuration tables and
    // scripts are written that way whatever the device's region), an optional sign and exponent, and optional
    // surrounding white space.
    std::string_view s = trimmed(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    float f = 0;
    const auto [end, ec] = s.empty() || s.front() == '+' ? std::from_chars_result{s.data(), std::errc::invalid_argument}
                                                         : std::from_chars(s.data(), s.data() + s.size(), f);
    if (ec == std::errc::invalid_argument || end != s.data() + s.size())
        throw core::Error(std::string(what) + ": '" + text + "' is not a decimal number");
    if (ec == std::errc::result_out_of_range) {
        // Beyond the single range: infinity, as the platform's parsers give; below it: zero.
        double d = 0;
        std::from_chars(s.data(), s.data() + s.size(), d);
        return std::fabs(d) >= 1 ? std::copysign(std::numeric_limits<float>::infinity(), d) : std::copysign(0.0f, d);
    }
    return f;
}

std::int32_t Util::ParseInt(const std::string& text, const char* what) { return parseInteger<std::int32_t>(text, what); }

std::int32_t Util::RoundToInt(double d, const char* what) { return roundToInteger<std::int32_t>(d, what); }

} // namespace hearth::res

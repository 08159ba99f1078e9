/*
 * Checks the clock and the comparison of date texts. Comparison gives -1, 0 or 1 after both texts
 * are read as moments in time, so different spellings and zones of one moment are equal. Texts
 * without a zone depend on the TZ setting, which one test changes and restores.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "res/util/Util.h"

using hearth::res::Util;

TEST(UtilTime, GetTimeIsMillisecondsSinceTheEpoch) {
    using namespace std::chrono;
    // Taking the system clock before and after brackets the result without assuming how fast the
    // call is.
    const std::int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::int64_t t = Util::GetTime();
    const std::int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, t);
    EXPECT_LE(t, after);
}

// Offsets are taken off before comparing: 08:00 at +07:00 is 01:00Z, and 23:00 at -02:00 is 01:00Z
// on the next day. Digits after the point are a fraction, so .250 equals .25.
TEST(UtilTime, DateTimeCompareForms) {
    const struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"2024-05-01 08:30:00", "2024-05-01 08:30:01", -1},
        {"2024-05-01 08:30:01", "2024-05-01 08:30:00", 1},
        {"2024-05-01 08:30:00", "2024-05-01T08:30:00", 0},
        {"2024-05-01", "2024-05-01 00:00:00", 0},
        {"2024/5/1 8:30:00", "2024-05-01 08:30:00", 0},
        {"2024-05-01T08:30", "2024-05-01 08:30:00", 0},
        {"2024-05-01T08:30:00.250", "2024-05-01T08:30:00.25", 0},
        {"2024-05-01T08:30:00.1", "2024-05-01T08:30:00.25", -1},
        {"2024-05-01T01:00:00Z", "2024-05-01T08:00:00+07:00", 0},
        {"2024-05-01T01:00:00Z", "2024-05-01T08:00:00+0659", -1}, // 01:01 universal
        {"2024-05-01T23:00:00-02:00", "2024-05-02T01:00:00Z", 0},
        {"  2024-02-29  ", "2024-03-01", -1},
        {"1999-12-31 23:59:59", "2000-01-01 00:00:00", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Util::DateTimeCompare(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

// An unreadable text gives 1 on either side, so callers cannot take 1 as proof that the first is
// later. Dates that do not exist, such as 2023-02-29, count as unreadable.
TEST(UtilTime, UnparsableTextsGiveOne) {
    for (const char* bad : {"", "yesterday", "2024-13-01", "2023-02-29", "2024-05-01 24:00:00", "2024-05-01 10:60",
                            "2024-05-01T10:00:00+25:00", "2024-05-01 10:00:00 trailing", "24-05-01", "2024-05-01T",
                            "2024-05-01T10:00:00.", "2024-05/01"}) {
        EXPECT_EQ(Util::DateTimeCompare(bad, "2024-05-01"), 1) << bad;
        EXPECT_EQ(Util::DateTimeCompare("2024-05-01", bad), 1) << bad;
    }
}

TEST(UtilTime, TextsWithoutZoneAreLocalTime) {
    // In a zone seven hours ahead of universal time, local 08:00 is 01:00 universal.
    const char* old = std::getenv("TZ");
    // Copied, because setenv may invalidate the text that getenv returned.
    const std::string saved = old ? old : "";
    // POSIX reverses the sign: "UTC-7" is seven hours ahead of universal time.
    setenv("TZ", "UTC-7", 1);
    tzset();
    EXPECT_EQ(Util::DateTimeCompare("2024-05-01 08:00:00", "2024-05-01T01:00:00Z"), 0);
    EXPECT_EQ(Util::DateTimeCompare("2024-05-01 08:00:00", "2024-05-01T01:00:01Z"), -1);
    // An unset TZ and an empty one mean different zones, so the variable is removed if it was not
    // there before.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

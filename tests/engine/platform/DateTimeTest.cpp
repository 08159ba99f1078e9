/*
 * Checks DateTime at the edges of its calendar: weekdays and day numbers from year 1 to 9999,
 * parsing, formatting and arithmetic. Arithmetic returns a new value and leaves the original as it
 * was, so one start date serves several checks. Text that is no date gives null from TryParse and
 * an error from Parse.
 */
#include <gtest/gtest.h>

#include "core/Error.h"
#include "engine/platform/DateTime.h"

using hearth::engine::DateTime;

TEST(DateTimeTest, CalendarFactsAcrossTheRange) {
    // Weekdays count from Sunday as 0. 1900-03-01 is day 31 + 28 + 1 = 60.
    struct Case {
        int y, m, d;
        int weekday, dayOfYear;
    } cases[] = {
        {1, 1, 1, 1, 1},          // a Monday
        {1900, 3, 1, 4, 60},      // 1900 is no leap year
        {2000, 12, 31, 0, 366},   // 2000 is one
        {1970, 1, 1, 4, 1},
        {9999, 12, 31, 5, 365},
    };
    for (const Case& c : cases) {
        DateTime t(c.y, c.m, c.d);
        EXPECT_EQ(t.year(), c.y);
        EXPECT_EQ(t.month(), c.m);
        EXPECT_EQ(t.day(), c.d);
        EXPECT_EQ(t.dayOfWeek(), c.weekday) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(t.dayOfYear(), c.dayOfYear) << c.y << "-" << c.m << "-" << c.d;
    }
    EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);
    EXPECT_DOUBLE_EQ(DateTime(1970, 1, 1).unixSeconds(), 0);
}

TEST(DateTimeTest, ParseAndFormatRoundTripAndRefuseWhatIsNoDate) {
    const auto t = DateTime::Parse("2031-07-04T09:05:03.042Z");
    EXPECT_EQ(t->ToString("yyyy-MM-dd HH:mm:ss.fff"), "2031-07-04 09:05:03.042");
    // Single letters drop the leading zero, while quoted text and a letter after a backslash are
    // copied as they are.
    EXPECT_EQ(t->ToString("d/M/yy h:m:s tt 'at' \\y"), "4/7/31 9:5:3 AM at y");
    // The default format leaves out the 42 milliseconds, so the parsed text equals the whole
    // second.
    EXPECT_EQ(DateTime::Parse(t->ToString())->CompareTo(*DateTime::Parse("2031-07-04 09:05:03")), 0);
    for (const char* bad : {"", "2031", "2031-07", "2031-02-29", "2031-07-04 24:00", "2031-07-04 9:5", "2031-07-04x",
                            "2031/07-04", "0000-01-01"})
        EXPECT_EQ(DateTime::TryParse(bad), nullptr) << bad;
    EXPECT_THROW(DateTime::Parse("soon"), hearth::core::Error);
}

TEST(DateTimeTest, ArithmeticStaysInsideTheCalendar) {
    const DateTime leap(2024, 2, 29, 12);
    // 2025 has no 29 February, so the day drops to 28. January 2023 below has a 29th and keeps it.
    EXPECT_EQ(leap.AddYears(1)->ToString(), "2025-02-28 12:00:00");
    EXPECT_EQ(leap.AddMonths(-13)->ToString(), "2023-01-29 12:00:00");
    EXPECT_EQ(leap.AddHours(36)->ToString(), "2024-03-02 00:00:00");
    EXPECT_DOUBLE_EQ(leap.AddDays(1.5)->SecondsSince(leap), 1.5 * 86400);
    EXPECT_THROW(DateTime(9999, 12, 31).AddDays(1), hearth::core::Error);
    EXPECT_THROW(DateTime(1, 1, 1).AddSeconds(-1), hearth::core::Error);
    EXPECT_THROW(DateTime(2023, 4, 31), hearth::core::Error);
}

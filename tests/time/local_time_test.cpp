#include "time/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "../support/scoped_tz.h"
#include "time/clock.h"
#include "time/rfc3339.h"

namespace pondrik {
namespace {

using testing::ScopedTz;

TEST(DateTextTest, ParsesAndFormatsDates) {
    EXPECT_EQ(parse_date("2024-02-29"), (CivilDate{2024, 2, 29}));
    EXPECT_EQ(parse_date("2024-3-5"), (CivilDate{2024, 3, 5}));
    EXPECT_EQ(format_date(CivilDate{2024, 3, 5}), "2024-03-05");
    EXPECT_EQ(format_date(CivilDate{987, 12, 31}), "0987-12-31");
    for (const char* bad :
         {"2023-02-29", "2024-13-01", "2024-00-10", "2024-01-32", "2024/01/05", "2024-01-05 ",
          " 2024-01-05", "20240-01-05", "2024-001-05", "----------", "", "2024-01-"}) {
        EXPECT_FALSE(parse_date(bad)) << bad;
    }
}

TEST(DateTextTest, AddsDaysAcrossMonthsAndYears) {
    EXPECT_EQ(add_days(CivilDate{2024, 3, 1}, -1), (CivilDate{2024, 2, 29}));
    EXPECT_EQ(add_days(CivilDate{2023, 12, 31}, 1), (CivilDate{2024, 1, 1}));
    EXPECT_EQ(days_since_epoch(CivilDate{1970, 1, 1}), 0);
    EXPECT_EQ(date_from_days(-1), (CivilDate{1969, 12, 31}));
}

TEST(LocalDateTest, FollowsTheSystemZone) {
    const std::int64_t instant = 1704063600;  // 2023-12-31T23:00:00Z
    {
        ScopedTz tz("UTC");
        EXPECT_EQ(local_date_of(instant), (CivilDate{2023, 12, 31}));
        EXPECT_EQ(utc_offset_at(instant), 0);
    }
    {
        ScopedTz tz("Europe/Berlin");
        EXPECT_EQ(local_date_of(instant), (CivilDate{2024, 1, 1}));
        EXPECT_EQ(utc_offset_at(instant), 3600);
        EXPECT_EQ(utc_offset_at(1719835200), 7200);  // July: summer time
    }
    {
        ScopedTz tz("America/New_York");
        EXPECT_EQ(local_date_of(instant), (CivilDate{2023, 12, 31}));
        EXPECT_EQ(utc_offset_at(instant), -5 * 3600);
    }
}

TEST(LocalDateTest, TodayMatchesTheClock) {
    ScopedTz tz("Europe/Berlin");
    const std::string before = format_date(*local_date_of(now_instant().secs));
    const std::string today = today_local_date();
    const std::string after = format_date(*local_date_of(now_instant().secs));
    EXPECT_TRUE(today == before || today == after);
    EXPECT_GT(now_secs(), 1700000000);
}

// A user who moves to another zone while the program runs: nothing calls tzset() for them, yet
// the next record and day file must be of the new zone.
TEST(LocalDateTest, NowHelpersFollowAZoneChangeWithoutRestart) {
    ScopedTz tz("UTC");
    (void)today_local_date();
    ::setenv("TZ", "<+14>-14", 1);
    const std::int64_t before = now_secs() + 14 * 3600;
    const std::string now = now_rfc3339_local();
    const std::string today = today_local_date();
    const std::int64_t after = now_secs() + 14 * 3600;
    EXPECT_EQ(now.substr(now.size() - 6), "+14:00");
    EXPECT_TRUE(today == format_date(date_from_days(before / 86400)) ||
                today == format_date(date_from_days(after / 86400)))
        << today;
}

struct WallTimeCase {
    const char* zone;
    CivilDate date;
    int hour;
    int minute;
    int count;
    std::int64_t earliest;
    std::int64_t latest;
};

TEST(ResolveLocalTimeTest, HandlesGapsAndOverlaps) {
    const WallTimeCase cases[] = {
        {"UTC", {2024, 3, 31}, 2, 30, 1, 1711852200, 1711852200},
        // Berlin springs forward 02:00 -> 03:00 and falls back 03:00 -> 02:00.
        {"Europe/Berlin", {2024, 3, 31}, 2, 30, 0, 0, 0},
        {"Europe/Berlin", {2024, 3, 31}, 3, 30, 1, 1711848600, 1711848600},
        {"Europe/Berlin", {2024, 10, 27}, 2, 30, 2, 1729989000, 1729992600},
        {"America/New_York", {2024, 3, 10}, 7, 0, 1, 1710068400, 1710068400},
        // Midnight itself skipped (Sao Paulo 2018) and repeated (Havana 2023).
        {"America/Sao_Paulo", {2018, 11, 4}, 0, 0, 0, 0, 0},
        {"America/Havana", {2023, 11, 5}, 0, 0, 2, 1699156800, 1699160400},
    };
    for (const auto& c : cases) {
        ScopedTz tz(c.zone);
        const LocalTimeMatches m = resolve_local_time(c.date, c.hour, c.minute, 0);
        EXPECT_EQ(m.count, c.count) << c.zone << " " << format_date(c.date);
        if (c.count > 0) {
            EXPECT_EQ(m.earliest, c.earliest) << c.zone << " " << format_date(c.date);
            EXPECT_EQ(m.latest, c.latest) << c.zone << " " << format_date(c.date);
        }
    }
}

TEST(LocalMidnightTest, TakesTheEarlierOfTwoAndNoneInAGap) {
    {
        ScopedTz tz("America/Havana");
        EXPECT_EQ(local_midnight("2023-11-05"), 1699156800);
    }
    {
        ScopedTz tz("America/Sao_Paulo");
        EXPECT_EQ(local_midnight("2018-11-04"), std::nullopt);
        EXPECT_EQ(local_midnight("2018-11-05"), 1541383200);
    }
    ScopedTz tz("UTC");
    EXPECT_EQ(local_midnight("2024-01-01"), 1704067200);
    EXPECT_EQ(local_midnight("2024-1-1x"), std::nullopt);
}

}  // namespace
}  // namespace pondrik

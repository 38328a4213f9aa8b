#include "time/rfc3339.h"

#include <gtest/gtest.h>

#include "../support/scoped_tz.h"

namespace pondrik {
namespace {

using testing::ScopedTz;

struct FormatCase {
    const char* zone;
    Instant instant;
    const char* text;
};

TEST(Rfc3339FormatTest, WritesLocalOffsetAndShortestFraction) {
    const FormatCase cases[] = {
        {"UTC", {1700000000, 0}, "2023-11-14T22:13:20+00:00"},
        {"UTC", {1700000000, 500000000}, "2023-11-14T22:13:20.500+00:00"},
        {"UTC", {1700000000, 123456000}, "2023-11-14T22:13:20.123456+00:00"},
        {"UTC", {1700000000, 1}, "2023-11-14T22:13:20.000000001+00:00"},
        {"UTC", {1700000000, 120}, "2023-11-14T22:13:20.000000120+00:00"},
        {"Europe/Berlin", {1700000000, 0}, "2023-11-14T23:13:20+01:00"},
        {"Europe/Berlin", {1719835200, 7000}, "2024-07-01T14:00:00.000007+02:00"},
        {"America/New_York", {1704063600, 0}, "2023-12-31T18:00:00-05:00"},
        {"Asia/Kolkata", {0, 0}, "1970-01-01T05:30:00+05:30"},
    };
    for (const auto& c : cases) {
        ScopedTz tz(c.zone);
        EXPECT_EQ(format_rfc3339_local(c.instant), c.text) << c.zone;
    }
}

TEST(Rfc3339FormatTest, NowInUtcEndsWithZeroOffsetNotZ) {
    ScopedTz tz("UTC");
    const std::string now = now_rfc3339_local();
    EXPECT_EQ(now.substr(now.size() - 6), "+00:00");
    ASSERT_TRUE(parse_rfc3339(now));
}

TEST(Rfc3339ParseTest, ReadsInstantAndOwnOffset) {
    const auto t = parse_rfc3339("2024-07-01T14:00:00.000007+02:00");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->instant, (Instant{1719835200, 7000}));
    EXPECT_EQ(t->offset_secs, 7200);
    EXPECT_EQ(t->local_hour(), 14);
    EXPECT_EQ(t->unix_millis(), 1719835200000);

    const auto z = parse_rfc3339("2024-01-05T08:30:00.5Z");
    ASSERT_TRUE(z);
    EXPECT_EQ(z->instant, (Instant{1704443400, 500000000}));
    EXPECT_EQ(z->offset_secs, 0);

    const auto west = parse_rfc3339("2023-12-31t23:59:59.1234567891-05:00");
    ASSERT_TRUE(west);
    EXPECT_EQ(west->instant, (Instant{1704085199, 123456789}));
    EXPECT_EQ(west->local_hour(), 23);
}

TEST(Rfc3339ParseTest, RoundTripsWhatItWrites) {
    ScopedTz tz("America/New_York");
    for (const Instant instant :
         {Instant{1710054000, 0}, Instant{1710054000, 250000000}, Instant{-86399, 999999999}}) {
        const auto text = format_rfc3339_local(instant);
        ASSERT_TRUE(text);
        const auto back = parse_rfc3339(*text);
        ASSERT_TRUE(back) << *text;
        EXPECT_EQ(back->instant, instant) << *text;
        EXPECT_EQ(format_rfc3339(back->instant, back->offset_secs), *text);
    }
}

TEST(Rfc3339ParseTest, RejectsMalformedTexts) {
    for (const char* bad :
         {"", "2024-01-05", "2024-01-05T08:30", "2024-01-05T08:30:00", "2024-01-05T08:30:00.Z",
          "2024-01-05T08:30:00+0100", "2024-01-05T24:00:00Z", "2024-02-30T08:30:00Z",
          "2024-1-05T08:30:00Z", "2024-01-05T08:30:00Z ", " 2024-01-05T08:30:00Z",
          "2024-01-05T08:30:00+24:00", "2024-01-05X08:30:00Z"}) {
        EXPECT_FALSE(parse_rfc3339(bad)) << bad;
    }
}

}  // namespace
}  // namespace pondrik

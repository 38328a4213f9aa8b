#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Calendar dates and the system time zone. Every function reads the zone through glibc, which
// looks at it once and then keeps it: a change of TZ or of /etc/localtime while the program runs
// takes effect at the next follow_system_time_zone() (the "now" helpers call it themselves). All
// functions are thread-safe.

namespace pondrik {

struct CivilDate {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to the month's length

    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// Reads a "%Y-%m-%d" date: a year of one to four digits, a month and a day of one or two digits,
// separated by "-", nothing around them; the date must exist in the proleptic Gregorian calendar.
std::optional<CivilDate> parse_date(std::string_view text);

// "%Y-%m-%d": the year zero-padded to four digits, month and day to two.
std::string format_date(const CivilDate& date);

// The date `days` days after `date` (before it when negative).
CivilDate add_days(const CivilDate& date, int days);

// Days since 1970-01-01 and back.
std::int64_t days_since_epoch(const CivilDate& date);
CivilDate date_from_days(std::int64_t days);

// The system zone's offset from UTC, in seconds east, at an instant; none when the instant lies
// outside what the C library can convert.
std::optional<int> utc_offset_at(std::int64_t unix_secs);

// The local calendar date at an instant; none when it cannot be converted.
std::optional<CivilDate> local_date_of(std::int64_t unix_secs);

// Makes the functions here use the system time zone as it is now, so that a user who moves to
// another zone (or changes it in the settings) gets records and day files of that zone without a
// restart. Costs a look at TZ and one stat of the zone file.
void follow_system_time_zone();

// Today's local date written "%Y-%m-%d", read from the clock and the current zone at each call.
std::string today_local_date();

// The instants (Unix seconds) at which the local clock shows a given date and time of day. Across
// a daylight-saving change a wall time can occur twice (`count` 2) or not at all (`count` 0).
struct LocalTimeMatches {
    int count = 0;
    std::int64_t earliest = 0;
    std::int64_t latest = 0;
};
LocalTimeMatches resolve_local_time(const CivilDate& date, int hour, int minute, int second);

// The local midnight that begins `date` in Unix seconds: the earlier one when midnight occurs
// twice, none when it does not occur at all (or the text is no "%Y-%m-%d" date).
std::optional<std::int64_t> local_midnight(const CivilDate& date);
std::optional<std::int64_t> local_midnight(std::string_view date_text);

}  // namespace pondrik

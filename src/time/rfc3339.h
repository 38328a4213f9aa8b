#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "time/clock.h"

// RFC 3339 timestamps as the day log writes them: "YYYY-MM-DDThh:mm:ss", a fraction of the second
// only when it is not zero (3 digits for whole milliseconds, 6 for whole microseconds, else 9), and
// the offset as a sign, two-digit hours, ":" and two-digit minutes; UTC is "+00:00", never "Z".

namespace pondrik {

// Writes an instant as the local clock shows it at an offset of `offset_secs` east of UTC.
std::string format_rfc3339(const Instant& instant, int offset_secs);

// Writes an instant in the system time zone; none when the C library cannot convert it or its
// local year is outside 0000 to 9999.
std::optional<std::string> format_rfc3339_local(const Instant& instant);

// The current time in the system time zone, the form of a record's `ts`.
std::string now_rfc3339_local();

// A timestamp read back: the instant and the offset it was written with.
struct Rfc3339Time {
    Instant instant;
    int offset_secs = 0;

    std::int64_t unix_millis() const { return instant.secs * 1000 + instant.nanos / 1000000; }
    // The hour of day (0 to 23) of the written local time, in the timestamp's own offset.
    int local_hour() const;
};

// Reads "YYYY-MM-DD" "T" (or "t" or a space) "hh:mm:ss", an optional "." and at least one digit
// (digits past the ninth are ignored), then "Z", "z" or "+hh:mm" / "-hh:mm". Nothing may surround
// it.
std::optional<Rfc3339Time> parse_rfc3339(std::string_view text);

}  // namespace pondrik

#include "time/local_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "time/clock.h"

namespace pondrik {

namespace {

constexpr std::int64_t kSecsPerDay = 86400;

std::optional<std::tm> local_tm(std::int64_t unix_secs) {
    const std::time_t t = static_cast<std::time_t>(unix_secs);
    std::tm tm{};
    if (::localtime_r(&t, &tm) == nullptr) {
        return std::nullopt;
    }
    return tm;
}

// Reads between min_digits and max_digits ASCII digits at `pos`.
std::optional<int> read_number(std::string_view text, std::size_t& pos, std::size_t min_digits,
                               std::size_t max_digits) {
    std::size_t n = 0;
    int value = 0;
    while (pos + n < text.size() && n < max_digits && text[pos + n] >= '0' &&
           text[pos + n] <= '9') {
        value = value * 10 + (text[pos + n] - '0');
        ++n;
    }
    if (n < min_digits) {
        return std::nullopt;
    }
    pos += n;
    return value;
}

bool valid_date(int year, int month, int day) {
    const std::chrono::year_month_day ymd{std::chrono::year{year},
                                          std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{static_cast<unsigned>(day)}};
    return ymd.ok();
}

}  // namespace

std::optional<CivilDate> parse_date(std::string_view text) {
    std::size_t pos = 0;
    const auto year = read_number(text, pos, 1, 4);
    if (!year || pos >= text.size() || text[pos++] != '-') {
        return std::nullopt;
    }
    const auto month = read_number(text, pos, 1, 2);
    if (!month || pos >= text.size() || text[pos++] != '-') {
        return std::nullopt;
    }
    const auto day = read_number(text, pos, 1, 2);
    if (!day || pos != text.size() || !valid_date(*year, *month, *day)) {
        return std::nullopt;
    }
    return CivilDate{*year, *month, *day};
}

std::string format_date(const CivilDate& date) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buf;
}

std::int64_t days_since_epoch(const CivilDate& date) {
    using namespace std::chrono;
    const sys_days days{year{date.year} / month{static_cast<unsigned>(date.month)} /
                        day{static_cast<unsigned>(date.day)}};
    return days.time_since_epoch().count();
}

CivilDate date_from_days(std::int64_t days) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    return CivilDate{static_cast<int>(ymd.year()),
                     static_cast<int>(static_cast<unsigned>(ymd.month())),
                     static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

CivilDate add_days(const CivilDate& date, int days) {
    return date_from_days(days_since_epoch(date) + days);
}

std::optional<int> utc_offset_at(std::int64_t unix_secs) {
    const auto tm = local_tm(unix_secs);
    if (!tm) {
        return std::nullopt;
    }
    return static_cast<int>(tm->tm_gmtoff);
}

std::optional<CivilDate> local_date_of(std::int64_t unix_secs) {
    const auto tm = local_tm(unix_secs);
    if (!tm) {
        return std::nullopt;
    }
    return CivilDate{tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday};
}

void follow_system_time_zone() {
    ::tzset();
}

std::string today_local_date() {
    follow_system_time_zone();
    const auto date = local_date_of(now_instant().secs);
    return date ? format_date(*date) : std::string("1970-01-01");
}

LocalTimeMatches resolve_local_time(const CivilDate& date, int hour, int minute, int second) {
    // The wall time read as if it were UTC; an instant t shows it locally when t + offset(t) ==
    // wall. Offsets are sampled a day either side, which spans any single daylight-saving change.
    const std::int64_t wall =
        days_since_epoch(date) * kSecsPerDay + hour * 3600 + minute * 60 + second;
    LocalTimeMatches matches;
    for (const std::int64_t probe : {wall - kSecsPerDay, wall, wall + kSecsPerDay}) {
        const auto probe_offset = utc_offset_at(probe);
        if (!probe_offset) {
            continue;
        }
        const std::int64_t candidate = wall - *probe_offset;
        const auto offset = utc_offset_at(candidate);
        if (!offset || candidate + *offset != wall) {
            continue;
        }
        if (matches.count == 0) {
            matches = {1, candidate, candidate};
        } else if (candidate < matches.earliest) {
            matches = {2, candidate, matches.latest};
        } else if (candidate > matches.latest) {
            matches = {2, matches.earliest, candidate};
        }
    }
    return matches;
}

std::optional<std::int64_t> local_midnight(const CivilDate& date) {
    const LocalTimeMatches matches = resolve_local_time(date, 0, 0, 0);
    if (matches.count == 0) {
        return std::nullopt;
    }
    return matches.earliest;
}

std::optional<std::int64_t> local_midnight(std::string_view date_text) {
    const auto date = parse_date(date_text);
    if (!date) {
        return std::nullopt;
    }
    return local_midnight(*date);
}

}  // namespace pondrik

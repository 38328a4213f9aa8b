#include "time/rfc3339.h"

#include <cstdio>

#include "time/local_time.h"

namespace pondrik {

namespace {

constexpr std::int64_t kSecsPerDay = 86400;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool read_digits(std::string_view text, std::size_t& pos, std::size_t count, int& out) {
    if (pos + count > text.size()) {
        return false;
    }
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

std::string format_rfc3339(const Instant& instant, int offset_secs) {
    const std::int64_t local = instant.secs + offset_secs;
    const std::int64_t days = floor_div(local, kSecsPerDay);
    const std::int64_t secs_of_day = local - days * kSecsPerDay;
    const CivilDate date = date_from_days(days);

    char buf[80];
    int n =
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", date.year, date.month,
                      date.day, static_cast<int>(secs_of_day / 3600),
                      static_cast<int>(secs_of_day / 60 % 60), static_cast<int>(secs_of_day % 60));
    const std::uint32_t nanos = instant.nanos;
    if (nanos != 0) {
        if (nanos % 1000000 == 0) {
            n += std::snprintf(buf + n, sizeof buf - n, ".%03u", nanos / 1000000);
        } else if (nanos % 1000 == 0) {
            n += std::snprintf(buf + n, sizeof buf - n, ".%06u", nanos / 1000);
        } else {
            n += std::snprintf(buf + n, sizeof buf - n, ".%09u", nanos);
        }
    }
    const int abs_offset = offset_secs < 0 ? -offset_secs : offset_secs;
    const int offset_mins = (abs_offset + 30) / 60;
    std::snprintf(buf + n, sizeof buf - n, "%c%02d:%02d", offset_secs < 0 ? '-' : '+',
                  offset_mins / 60, offset_mins % 60);
    return buf;
}

namespace {

// 0000-01-01T00:00:00 and 9999-12-31T23:59:59 as seconds of the local clock.
constexpr std::int64_t kFirstWritable = -62167219200;
constexpr std::int64_t kLastWritable = 253402300799;

// RFC 3339 writes the years 0000 to 9999 only.
bool rfc3339_writable(std::int64_t local_secs) {
    return local_secs >= kFirstWritable && local_secs <= kLastWritable;
}

}  // namespace

std::optional<std::string> format_rfc3339_local(const Instant& instant) {
    // Far beyond the range no offset is asked for (the C library's year is an int), and no
    // offset is added that could overflow.
    constexpr std::int64_t kDay = 86400;
    if (instant.secs < kFirstWritable - kDay || instant.secs > kLastWritable + kDay) {
        return std::nullopt;
    }
    const auto offset = utc_offset_at(instant.secs);
    if (!offset || !rfc3339_writable(instant.secs + *offset)) {
        return std::nullopt;
    }
    return format_rfc3339(instant, *offset);
}

std::string now_rfc3339_local() {
    follow_system_time_zone();
    const Instant now = now_instant();
    return format_rfc3339_local(now).value_or(format_rfc3339(now, 0));
}

int Rfc3339Time::local_hour() const {
    const std::int64_t local = instant.secs + offset_secs;
    return static_cast<int>((local - floor_div(local, kSecsPerDay) * kSecsPerDay) / 3600);
}

std::optional<Rfc3339Time> parse_rfc3339(std::string_view text) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!read_digits(text, pos, 4, year) || !expect(text, pos, '-') ||
        !read_digits(text, pos, 2, month) || !expect(text, pos, '-') ||
        !read_digits(text, pos, 2, day)) {
        return std::nullopt;
    }
    if (!(expect(text, pos, 'T') || expect(text, pos, 't') || expect(text, pos, ' '))) {
        return std::nullopt;
    }
    if (!read_digits(text, pos, 2, hour) || !expect(text, pos, ':') ||
        !read_digits(text, pos, 2, minute) || !expect(text, pos, ':') ||
        !read_digits(text, pos, 2, second)) {
        return std::nullopt;
    }
    std::uint32_t nanos = 0;
    if (expect(text, pos, '.')) {
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (digits < 9) {
                nanos = nanos * 10 + static_cast<std::uint32_t>(text[pos] - '0');
            }
            ++digits;
            ++pos;
        }
        if (digits == 0) {
            return std::nullopt;
        }
        for (std::size_t i = digits; i < 9; ++i) {
            nanos *= 10;
        }
    }
    int offset_secs = 0;
    if (expect(text, pos, 'Z') || expect(text, pos, 'z')) {
        offset_secs = 0;
    } else {
        const bool negative = pos < text.size() && text[pos] == '-';
        if (!(expect(text, pos, '+') || expect(text, pos, '-'))) {
            return std::nullopt;
        }
        int off_h = 0, off_m = 0;
        if (!read_digits(text, pos, 2, off_h) || !expect(text, pos, ':') ||
            !read_digits(text, pos, 2, off_m) || off_h > 23 || off_m > 59) {
            return std::nullopt;
        }
        offset_secs = (off_h * 3600 + off_m * 60) * (negative ? -1 : 1);
    }
    if (pos != text.size() || !parse_date(text.substr(0, 10)) || hour > 23 || minute > 59 ||
        second > 60) {
        return std::nullopt;
    }
    // A leap second (":60") counts as the first second of the next minute.
    const std::int64_t local = days_since_epoch(CivilDate{year, month, day}) * kSecsPerDay +
                               hour * 3600 + minute * 60 + second;
    return Rfc3339Time{Instant{local - offset_secs, nanos}, offset_secs};
}

}  // namespace pondrik

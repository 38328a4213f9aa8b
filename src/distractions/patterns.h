#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "goals/goal_metrics.h"
#include "json/record.h"
#include "session_logger/session_record.h"

// The sites and applications on which distracting time was spent over several days, ranked.
// Pure; any thread.
//
// Time here is credited per record like the insights (the time to the next record, at most 60 s,
// nothing across a gap of more than 300 s), but measured in milliseconds on records sorted by
// time. The goal metrics count whole minutes instead.

namespace pondrik {

struct DistractionSource {
    std::string name;
    std::uint64_t secs = 0;
    std::uint32_t sessions = 0;  // separate visits
    std::uint8_t peak_hour = 0;  // local hour with the most seconds
    std::uint32_t days_present = 0;
    friend bool operator==(const DistractionSource&, const DistractionSource&) = default;
};

struct DistractionPatterns {
    std::uint64_t total_secs = 0;  // every counted second, also of sources not listed
    std::uint32_t days_covered = 0;
    std::vector<DistractionSource> top_sources;  // at most five, most seconds first
    friend bool operator==(const DistractionPatterns&, const DistractionPatterns&) = default;
};

// `days` are day lists (each one day's records in file order); `distracting` the states that
// count.
DistractionPatterns aggregate(const std::vector<std::vector<SessionRecord>>& days,
                              const StateSet& distracting);

// The display name of an activity record's source: a known site or the site's domain for the
// main browsers, else a known application or the last segment of the bundle identifier; none
// without a bundle identifier.
std::optional<std::string> source_name(const SessionRecord::Activity& activity);

class SessionLogger;
struct UserConfig;

// The distracting categories' patterns over the `days` (at least 1) local dates that end today,
// today first. The goal's distracting categories when it lists any (enabled or not), else the
// default ones.
DistractionPatterns distraction_patterns(const SessionLogger& logger, const UserConfig& config,
                                         std::uint32_t days);

namespace json {
template <>
struct Record<DistractionSource> {
    static constexpr std::string_view name = "DistractionSource";
    static constexpr auto fields =
        std::make_tuple(field("name", &DistractionSource::name, kRequired),
                        field("secs", &DistractionSource::secs, kRequired),
                        field("sessions", &DistractionSource::sessions, kRequired),
                        field("peak_hour", &DistractionSource::peak_hour, kRequired),
                        field("days_present", &DistractionSource::days_present, kRequired));
};

template <>
struct Record<DistractionPatterns> {
    static constexpr std::string_view name = "DistractionPatterns";
    static constexpr auto fields =
        std::make_tuple(field("total_secs", &DistractionPatterns::total_secs, kRequired),
                        field("days_covered", &DistractionPatterns::days_covered, kRequired),
                        field("top_sources", &DistractionPatterns::top_sources, kRequired));
};
}  // namespace json

}  // namespace pondrik

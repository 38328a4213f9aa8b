#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/unit_enum.h"
#include "session_logger/session_record.h"

// Three observations of one day for the Stats tab and the day's narration. Pure; any thread.
//
// Time here is credited per record: the time to the next record in whole seconds, at most 60 s,
// nothing across a gap of more than 300 s. The records keep their file order. (The goal metrics
// and the distraction patterns count time by rules of their own.)

namespace pondrik {

enum class DeepCategory : std::uint8_t { Coding, Writing, Reading };

inline constexpr std::array<std::string_view, 3> kDeepCategoryNames = {"coding", "writing",
                                                                       "reading"};

// An unbroken stretch of one deep category.
struct DeepSession {
    DeepCategory category = DeepCategory::Coding;
    std::uint64_t duration_secs = 0;
    std::string start_ts;  // the first record's timestamp in its own offset
    friend bool operator==(const DeepSession&, const DeepSession&) = default;
};

// The local hour with the most application switches.
struct FragmentedHour {
    std::uint32_t hour = 0;
    std::uint32_t switch_count = 0;
    friend bool operator==(const FragmentedHour&, const FragmentedHour&) = default;
};

// Long unbroken stretches of browsing, social or entertainment.
struct RabbitHoles {
    std::uint64_t total_secs = 0;
    std::uint32_t episode_count = 0;
    friend bool operator==(const RabbitHoles&, const RabbitHoles&) = default;
};

struct DayInsights {
    std::optional<DeepSession> longest_deep_session;
    std::optional<FragmentedHour> most_fragmented_hour;
    std::optional<RabbitHoles> rabbit_holes;
    friend bool operator==(const DayInsights&, const DayInsights&) = default;
};

// The day's records in file order; all three parts absent for fewer than two activity records or
// under 30 minutes of credited time.
DayInsights compute_insights(const std::vector<SessionRecord>& records);

namespace json {
template <>
struct Codec<DeepCategory> : UnitEnumCodec<DeepCategory, kDeepCategoryNames> {};

template <>
struct Record<DeepSession> {
    static constexpr std::string_view name = "DeepSession";
    static constexpr auto fields =
        std::make_tuple(field("category", &DeepSession::category, kRequired),
                        field("duration_secs", &DeepSession::duration_secs, kRequired),
                        field("start_ts", &DeepSession::start_ts, kRequired));
};

template <>
struct Record<FragmentedHour> {
    static constexpr std::string_view name = "FragmentedHour";
    static constexpr auto fields =
        std::make_tuple(field("hour", &FragmentedHour::hour, kRequired),
                        field("switch_count", &FragmentedHour::switch_count, kRequired));
};

template <>
struct Record<RabbitHoles> {
    static constexpr std::string_view name = "RabbitHoles";
    static constexpr auto fields =
        std::make_tuple(field("total_secs", &RabbitHoles::total_secs, kRequired),
                        field("episode_count", &RabbitHoles::episode_count, kRequired));
};

template <>
struct Record<DayInsights> {
    static constexpr std::string_view name = "DayInsights";
    static constexpr auto fields = std::make_tuple(
        field("longest_deep_session", &DayInsights::longest_deep_session, kNullWhenAbsent),
        field("most_fragmented_hour", &DayInsights::most_fragmented_hour, kNullWhenAbsent),
        field("rabbit_holes", &DayInsights::rabbit_holes, kNullWhenAbsent));
};
}  // namespace json

}  // namespace pondrik

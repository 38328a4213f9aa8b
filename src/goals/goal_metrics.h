#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/animation_state.h"
#include "config/user_config.h"
#include "json/record.h"
#include "session_logger/session_record.h"

// A local day measured against the focus goal, and goal targets proposed from past days. Pure
// functions of their arguments: no files, no clock, no locks; any thread.
//
// Time here is counted in whole minutes of the local day (a record lasts until the next one, at
// most five minutes). The insights and the distraction patterns count time by rules of their own;
// the three are kept apart on purpose.

namespace pondrik {

// A set of pet states, indexed by the state's position.
using StateSet = std::bitset<kAnimationStateCount>;

inline bool contains(const StateSet& set, AnimationState state) {
    return set.test(static_cast<std::size_t>(state));
}

bool is_focus_state(AnimationState state);
bool is_active_state(AnimationState state);

struct GoalDayMetrics {
    std::uint64_t focus_secs = 0;
    std::uint64_t switches = 0;
    std::uint64_t distracting_secs = 0;
    std::uint64_t active_secs = 0;
    friend bool operator==(const GoalDayMetrics&, const GoalDayMetrics&) = default;
};

struct GoalTargetSuggestion {
    std::uint64_t focus_target_secs = 0;
    std::uint64_t max_switches_per_hr = 0;
    std::uint64_t max_distracting_secs = 0;
    std::uint32_t days_sampled = 0;
    friend bool operator==(const GoalTargetSuggestion&, const GoalTargetSuggestion&) = default;
};

// A day's standing against the goal, with the same minute of the day on comparison days.
struct GoalSnapshot {
    FocusGoal goal;
    GoalDayMetrics current;
    std::optional<GoalDayMetrics> yesterday;
    std::optional<GoalDayMetrics> yesterday_full;
    std::optional<GoalDayMetrics> last_week;
    std::uint32_t end_min = 0;
    bool is_today = false;
    friend bool operator==(const GoalSnapshot&, const GoalSnapshot&) = default;
};

// The local midnight that begins `date` ("%Y-%m-%d"), in milliseconds since the Unix epoch: the
// earlier one when midnight occurs twice; none when the text is no date or midnight is skipped.
std::optional<std::int64_t> day_start_local(std::string_view date);

// The instant at which `date`'s local day ends (the next date's local midnight), in milliseconds.
// A day is 23 or 25 hours long when the clocks change during it. When the next midnight is
// skipped, the day ends where the clocks jump. None when `date` has no start.
std::optional<std::int64_t> day_end_local(std::string_view date);

// The date `delta_days` days later, "%Y-%m-%d"; none for a text that is no date or a result
// beyond year 9999 or before year 0.
std::optional<std::string> shift_date(std::string_view date, int delta_days);

// The states in which the user counts as distracted by these category ids (custom categories
// first, then built-in ones; "ignore" and unknown ids add nothing).
StateSet distracting_states(const std::vector<std::string>& categories,
                            const std::vector<CustomCategory>& custom_categories);

// One day's records (file order) on a grid of whole minutes from `day_start_ms`, cut at minute
// `limit_min` and at `day_end_ms` (a day is 1,380 or 1,500 minutes long when the clocks change);
// the last record lasts until `day_end_ms`, at most five minutes.
GoalDayMetrics day_metrics(const std::vector<SessionRecord>& records, std::int64_t day_start_ms,
                           std::int64_t limit_min, std::int64_t day_end_ms,
                           const StateSet& distracting);

// Targets from past days' metrics; the defaults when no day has focus or switches.
GoalTargetSuggestion suggest_targets(const std::vector<GoalDayMetrics>& days);

namespace json {
template <>
struct Record<GoalDayMetrics> {
    static constexpr std::string_view name = "GoalDayMetrics";
    static constexpr auto fields =
        std::make_tuple(field("focus_secs", &GoalDayMetrics::focus_secs, kRequired),
                        field("switches", &GoalDayMetrics::switches, kRequired),
                        field("distracting_secs", &GoalDayMetrics::distracting_secs, kRequired),
                        field("active_secs", &GoalDayMetrics::active_secs, kRequired));
};

template <>
struct Record<GoalTargetSuggestion> {
    static constexpr std::string_view name = "GoalTargetSuggestion";
    static constexpr auto fields = std::make_tuple(
        field("focus_target_secs", &GoalTargetSuggestion::focus_target_secs, kRequired),
        field("max_switches_per_hr", &GoalTargetSuggestion::max_switches_per_hr, kRequired),
        field("max_distracting_secs", &GoalTargetSuggestion::max_distracting_secs, kRequired),
        field("days_sampled", &GoalTargetSuggestion::days_sampled, kRequired));
};

template <>
struct Record<GoalSnapshot> {
    static constexpr std::string_view name = "GoalSnapshot";
    static constexpr auto fields =
        std::make_tuple(field("goal", &GoalSnapshot::goal, kRequired),
                        field("current", &GoalSnapshot::current, kRequired),
                        field("yesterday", &GoalSnapshot::yesterday, kNullWhenAbsent),
                        field("yesterday_full", &GoalSnapshot::yesterday_full, kNullWhenAbsent),
                        field("last_week", &GoalSnapshot::last_week, kNullWhenAbsent),
                        field("end_min", &GoalSnapshot::end_min, kRequired),
                        field("is_today", &GoalSnapshot::is_today, kRequired));
};
}  // namespace json

}  // namespace pondrik

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_manager.h"
#include "distractions/patterns.h"
#include "distractions/summary.h"
#include "goals/goal_metrics.h"
#include "goals/goal_state.h"
#include "insights/insights.h"
#include "json/record.h"
#include "llm/distractions_input.h"
#include "session_logger/session_logger.h"

// The pages' analytics commands and the helpers that build the distraction summary. Each command
// takes one configuration copy, reads the day files anew and re-derives every activity record's
// state with the current rules; only whole-day goal metrics are kept, while their day file is
// unchanged (day_metrics_cache.h). "Today" is read from the clock per call.

namespace pondrik {

// The answer of "get_distraction_summary": the cached week and today's figures, fresh.
struct DistractionSummary {
    std::optional<DistractionPatterns> weekly;
    std::optional<std::string> narration;
    std::optional<std::string> generated_at;
    DistractionPatterns today;
    friend bool operator==(const DistractionSummary&, const DistractionSummary&) = default;
};

// The "args" of "set_goal_nudge_state".
struct NudgeStateArgs {
    std::string day;
    std::int64_t last_nudge_at = 0;
    std::vector<std::string> fired_kinds;
};

DayInsights get_insights_for_date(SessionLogger& logger, ConfigManager& config,
                                  const std::string& date);
DistractionSummary get_distraction_summary(SessionLogger& logger, ConfigManager& config,
                                           DistractionSummaryManager& summary);
// None without an enabled goal or when the date has no local midnight.
std::optional<GoalSnapshot> get_goal_snapshot(SessionLogger& logger, ConfigManager& config,
                                              const std::string& date);
GoalTargetSuggestion suggest_goal_targets(SessionLogger& logger, ConfigManager& config);
// Days in a row (up to 60) whose focus reached the goal's target; today counts when met and is
// skipped when not yet met.
std::uint32_t goal_focus_streak(SessionLogger& logger, ConfigManager& config);
GoalMomentState get_goal_moment_state(GoalStateManager& state);
void mark_goal_moment(GoalStateManager& state, const std::string& kind, const std::string& date);
void set_goal_nudge_state(GoalStateManager& state, NudgeStateArgs args);

namespace json {
template <>
struct Record<DistractionSummary> {
    static constexpr std::string_view name = "DistractionSummary";
    static constexpr auto fields =
        std::make_tuple(field("weekly", &DistractionSummary::weekly, kNullWhenAbsent),
                        field("narration", &DistractionSummary::narration, kNullWhenAbsent),
                        field("generated_at", &DistractionSummary::generated_at, kNullWhenAbsent),
                        field("today", &DistractionSummary::today, kRequired));
};

template <>
struct Record<NudgeStateArgs> {
    static constexpr std::string_view name = "NudgeStateArgs";
    static constexpr bool refuse_repeated_keys = true;
    static constexpr auto fields =
        std::make_tuple(field("day", &NudgeStateArgs::day, kRequired),
                        field("lastNudgeAt", &NudgeStateArgs::last_nudge_at, kRequired),
                        field("firedKinds", &NudgeStateArgs::fired_kinds, kRequired));
};
}  // namespace json

}  // namespace pondrik

#include "commands/analytics.h"

#include <algorithm>
#include <array>

#include "commands/day_metrics_cache.h"
#include "commands/day_records.h"
#include "text/lower.h"
#include "time/clock.h"
#include "time/local_now.h"
#include "time/local_time.h"
#include "time/rfc3339.h"

namespace pondrik {

namespace {

constexpr std::uint64_t kMinComparisonActiveSecs = 1800;
constexpr int kTargetSampleDays = 14;
constexpr int kStreakDays = 60;

bool has_activity(const std::vector<SessionRecord>& records) {
    return std::any_of(records.begin(), records.end(),
                       [](const SessionRecord& r) { return r.is<SessionRecord::Activity>(); });
}

// A past day measured whole: from its local midnight to the next one.
struct WholeDay {
    std::int64_t start;
    std::int64_t end;
    // 1,440, or 1,380 and 1,500 on the days the clocks change.
    std::int64_t minutes() const { return (end - start) / 60'000; }
};

std::optional<WholeDay> whole_day(std::string_view date) {
    const std::optional<std::int64_t> start = day_start_local(date);
    const std::optional<std::int64_t> end = day_end_local(date);
    if (!start || !end) {
        return std::nullopt;
    }
    return WholeDay{*start, *end};
}

// The full-day metrics of a date that has activity and a local midnight; none otherwise.
std::optional<GoalDayMetrics> full_day_metrics(const std::vector<SessionRecord>& records,
                                               std::string_view date, const StateSet& states) {
    if (!has_activity(records)) {
        return std::nullopt;
    }
    const std::optional<WholeDay> day = whole_day(date);
    if (!day) {
        return std::nullopt;
    }
    return day_metrics(records, day->start, day->minutes(), day->end, states);
}

// full_day_metrics of a day's file, kept between calls while the file is unchanged.
std::optional<GoalDayMetrics> kept_full_day_metrics(const SessionLogger& logger,
                                                    const UserConfig& config,
                                                    const std::string& date,
                                                    const StateSet& states) {
    const std::optional<WholeDay> day = whole_day(date);
    if (!day) {
        return std::nullopt;
    }
    const std::filesystem::path file = logger.sessions_dir() / (date + ".jsonl");
    return day_metrics_cache().full_day(
        file, logger.write_generation(file), config, states, day->start, day->end,
        [&] { return full_day_metrics(records_of_date(logger, config, date), date, states); });
}

struct ComparisonDay {
    GoalDayMetrics partial;
    GoalDayMetrics full;
};

std::optional<ComparisonDay> comparison_day(const SessionLogger& logger, const UserConfig& config,
                                            const std::string& date, int offset,
                                            std::int64_t end_min, const StateSet& states) {
    const std::optional<std::string> d = shift_date(date, offset);
    if (!d) {
        return std::nullopt;
    }
    const std::vector<SessionRecord> records = records_of_date(logger, config, *d);
    const std::optional<GoalDayMetrics> full = full_day_metrics(records, *d, states);
    if (!full || full->active_secs < kMinComparisonActiveSecs) {
        return std::nullopt;
    }
    const WholeDay day = *whole_day(*d);
    return ComparisonDay{day_metrics(records, day.start, end_min, day.end, states), *full};
}

}  // namespace

DayInsights get_insights_for_date(SessionLogger& logger, ConfigManager& config,
                                  const std::string& date) {
    return compute_insights(records_of_date(logger, config.get(), date));
}

DistractionSummary get_distraction_summary(SessionLogger& logger, ConfigManager& config,
                                           DistractionSummaryManager& summary) {
    DistractionPatterns today = distraction_patterns(logger, config.get(), 1);
    DistractionSummaryCache cache = summary.get();
    return DistractionSummary{std::move(cache.weekly), std::move(cache.narration),
                              std::move(cache.generated_at), std::move(today)};
}

std::optional<GoalSnapshot> get_goal_snapshot(SessionLogger& logger, ConfigManager& config_manager,
                                              const std::string& date) {
    const UserConfig config = config_manager.get();
    if (!config.goal || !config.goal->enabled) {
        return std::nullopt;
    }
    const std::optional<WholeDay> day = whole_day(date);
    if (!day) {
        return std::nullopt;
    }
    const LocalNow now = local_now();
    GoalSnapshot snapshot;
    snapshot.goal = *config.goal;
    snapshot.is_today = date == now.date;

    std::int64_t end_min = day->minutes();
    std::int64_t end = day->end;
    if (snapshot.is_today) {
        const std::int64_t elapsed = now.millis - day->start;
        end_min = elapsed < 60'000 ? 1 : std::min<std::int64_t>(elapsed / 60'000, end_min);
        end = now.millis;
    }
    snapshot.end_min = static_cast<std::uint32_t>(end_min);

    const StateSet states =
        distracting_states(config.goal->distracting_categories, config.custom_categories);
    snapshot.current =
        day_metrics(records_of_date(logger, config, date), day->start, end_min, end, states);
    if (auto day = comparison_day(logger, config, date, -1, end_min, states)) {
        snapshot.yesterday = day->partial;
        snapshot.yesterday_full = day->full;
    }
    if (auto day = comparison_day(logger, config, date, -7, end_min, states)) {
        snapshot.last_week = day->partial;
    }
    return snapshot;
}

GoalTargetSuggestion suggest_goal_targets(SessionLogger& logger, ConfigManager& config_manager) {
    const UserConfig config = config_manager.get();
    const StateSet states =
        distracting_states(default_distracting_categories(), config.custom_categories);
    const std::string today = local_now().date;
    std::vector<GoalDayMetrics> samples;
    for (int b = 1; b <= kTargetSampleDays; ++b) {
        const std::optional<std::string> date = shift_date(today, -b);
        if (!date) {
            continue;
        }
        if (auto metrics = kept_full_day_metrics(logger, config, *date, states)) {
            samples.push_back(*metrics);
        }
    }
    return suggest_targets(samples);
}

std::uint32_t goal_focus_streak(SessionLogger& logger, ConfigManager& config_manager) {
    const UserConfig config = config_manager.get();
    if (!config.goal || !config.goal->enabled || !config.goal->focus_target_secs) {
        return 0;
    }
    const std::uint64_t target = *config.goal->focus_target_secs;
    const StateSet states =
        distracting_states(config.goal->distracting_categories, config.custom_categories);
    const std::string today = local_now().date;

    std::vector<bool> met;
    for (int e = 0; e < kStreakDays; ++e) {
        const std::optional<std::string> date = shift_date(today, -e);
        if (!date) {
            break;
        }
        const std::optional<GoalDayMetrics> metrics =
            kept_full_day_metrics(logger, config, *date, states);
        met.push_back(metrics && metrics->focus_secs >= target);
        if (e >= 1 && !met.back()) {
            break;
        }
    }
    // Today still under target does not break the streak: it starts from yesterday then.
    std::size_t from = 0;
    if (met.empty() || !met[0]) {
        from = 1;
    }
    std::uint32_t count = 0;
    for (std::size_t i = from; i < met.size() && met[i]; ++i) {
        ++count;
    }
    return count;
}

GoalMomentState get_goal_moment_state(GoalStateManager& state) {
    return state.get();
}

void mark_goal_moment(GoalStateManager& state, const std::string& kind, const std::string& date) {
    state.mark(kind, date);
}

void set_goal_nudge_state(GoalStateManager& state, NudgeStateArgs args) {
    state.set_nudge_state(std::move(args.day), args.last_nudge_at, std::move(args.fired_kinds));
}

}  // namespace pondrik

#include "goals/goal_metrics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "activity/categorize.h"
#include "session_logger/timed_activity.h"
#include "time/local_time.h"

namespace pondrik {

namespace {

constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::int64_t kMaxSpanMs = 300'000;
constexpr std::int64_t kDayMs = 86'400'000;

constexpr StateSet states_of(std::initializer_list<AnimationState> states) {
    StateSet set;
    for (AnimationState s : states) {
        set.set(static_cast<std::size_t>(s));
    }
    return set;
}

const StateSet kFocusStates =
    states_of({AnimationState::Coding, AnimationState::CodingMusic, AnimationState::Writing,
               AnimationState::Reading, AnimationState::ReadingMusic, AnimationState::VideoCall,
               AnimationState::WritingMusic, AnimationState::Email});

const StateSet kInactiveStates = states_of({AnimationState::Idle, AnimationState::Music,
                                            AnimationState::IdleMusic, AnimationState::Sleeping});

StateSet states_of_category(AppCategory category) {
    switch (category) {
        case AppCategory::Coding:
            return states_of({AnimationState::Coding, AnimationState::CodingMusic});
        case AppCategory::Writing:
            return states_of({AnimationState::Writing, AnimationState::WritingMusic});
        case AppCategory::Reading:
            return states_of({AnimationState::Reading, AnimationState::ReadingMusic});
        case AppCategory::WorkChat:
            return states_of({AnimationState::WorkChat});
        case AppCategory::PersonalChat:
            return states_of({AnimationState::Chatting});
        case AppCategory::VideoConference:
            return states_of({AnimationState::VideoCall});
        case AppCategory::Browsing:
            return states_of({AnimationState::Browsing});
        case AppCategory::Social:
            return states_of({AnimationState::Social});
        case AppCategory::Entertainment:
            return states_of({AnimationState::Entertainment});
        case AppCategory::Email:
            return states_of({AnimationState::Email});
        case AppCategory::Other:
            break;
    }
    return {};
}

struct ActPoint {
    const std::string* bundle_id;  // null when the record has none
    std::int64_t ts;
    AnimationState state;
};

// Integer division truncating toward zero, as the grid's minute arithmetic expects.
std::int64_t minute_of(std::int64_t ms_from_start) {
    return ms_from_start / kMinuteMs;
}

// The minutes that begin in [from_ms, to_ms).
std::int64_t minutes_until(std::int64_t from_ms, std::int64_t to_ms) {
    return to_ms <= from_ms ? 0 : (to_ms - from_ms + kMinuteMs - 1) / kMinuteMs;
}

}  // namespace

bool is_focus_state(AnimationState state) {
    return contains(kFocusStates, state);
}

bool is_active_state(AnimationState state) {
    return !contains(kInactiveStates, state);
}

std::optional<std::int64_t> day_start_local(std::string_view date) {
    const std::optional<std::int64_t> secs = local_midnight(date);
    if (!secs) {
        return std::nullopt;
    }
    return *secs * 1000;
}

std::optional<std::int64_t> day_end_local(std::string_view date) {
    const std::optional<std::int64_t> start = day_start_local(date);
    if (!start) {
        return std::nullopt;
    }
    const std::optional<std::string> next = shift_date(date, 1);
    if (!next) {
        return *start + kDayMs;
    }
    if (const std::optional<std::int64_t> next_start = day_start_local(*next)) {
        return *next_start;
    }
    // The next midnight is skipped: the day ends where the clock jumps past it, the first instant
    // whose local date is no longer `date`.
    const std::optional<CivilDate> day = parse_date(date);
    std::int64_t low = *start / 1000;     // still `date`
    std::int64_t high = low + 27 * 3600;  // beyond any day's length
    while (high - low > 1) {
        const std::int64_t mid = low + (high - low) / 2;
        const std::optional<CivilDate> local = local_date_of(mid);
        if (local && day && *local == *day) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return high * 1000;
}

std::optional<std::string> shift_date(std::string_view date, int delta_days) {
    const std::optional<CivilDate> parsed = parse_date(date);
    if (!parsed) {
        return std::nullopt;
    }
    const CivilDate shifted = add_days(*parsed, delta_days);
    if (shifted.year < 0 || shifted.year > 9999) {
        return std::nullopt;
    }
    return format_date(shifted);
}

StateSet distracting_states(const std::vector<std::string>& categories,
                            const std::vector<CustomCategory>& custom_categories) {
    StateSet set;
    for (const std::string& id : categories) {
        set |= states_of_category(resolve_category(id, custom_categories));
    }
    return set;
}

GoalDayMetrics day_metrics(const std::vector<SessionRecord>& records, std::int64_t day_start_ms,
                           std::int64_t limit_min, std::int64_t day_end_ms,
                           const StateSet& distracting) {
    std::vector<ActPoint> points;
    points.reserve(records.size());
    for (const TimedActivity& t : timed_activities(records)) {
        const auto& bundle_id = t.activity->bundle_id;
        points.push_back(
            ActPoint{bundle_id ? &*bundle_id : nullptr, t.ts.unix_millis(), t.activity->state});
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const ActPoint& a, const ActPoint& b) { return a.ts < b.ts; });

    // The grid follows the day's real length: 1,380 or 1,500 minutes when the clocks change.
    const std::int64_t limit =
        std::clamp<std::int64_t>(limit_min, 0, minutes_until(day_start_ms, day_end_ms));
    const auto size = static_cast<std::size_t>(limit);
    std::vector<std::uint8_t> focus(size);
    std::vector<std::uint8_t> distract(size);
    std::vector<std::uint8_t> active(size);
    const bool any_distracting = distracting.any();

    for (std::size_t i = 0; i < points.size(); ++i) {
        const ActPoint& p = points[i];
        const std::int64_t next = i + 1 < points.size() ? points[i + 1].ts : day_end_ms;
        const std::int64_t start = std::max<std::int64_t>(0, minute_of(p.ts - day_start_ms));
        const std::int64_t end =
            std::min(limit, minute_of(std::min(p.ts + kMaxSpanMs, next) - day_start_ms));
        if (start >= end) {
            continue;
        }
        const bool named = p.bundle_id != nullptr;
        const std::uint8_t f = named && is_focus_state(p.state);
        const std::uint8_t d = named && any_distracting && contains(distracting, p.state);
        const std::uint8_t a = named && is_active_state(p.state);
        std::fill(focus.begin() + start, focus.begin() + end, f);
        std::fill(distract.begin() + start, distract.begin() + end, d);
        std::fill(active.begin() + start, active.begin() + end, a);
    }

    GoalDayMetrics m;
    const std::string* previous = nullptr;
    for (const ActPoint& p : points) {
        const std::int64_t minute = minute_of(p.ts - day_start_ms);
        if (minute < 0 || minute >= limit || p.bundle_id == nullptr) {
            continue;
        }
        if (previous != nullptr && *p.bundle_id != *previous) {
            ++m.switches;
        }
        previous = p.bundle_id;
    }

    auto seconds = [](const auto& grid) {
        return 60 * static_cast<std::uint64_t>(std::count(grid.begin(), grid.end(), 1));
    };
    m.focus_secs = seconds(focus);
    m.distracting_secs = seconds(distract);
    m.active_secs = seconds(active);
    return m;
}

GoalTargetSuggestion suggest_targets(const std::vector<GoalDayMetrics>& days) {
    std::vector<const GoalDayMetrics*> sample;
    for (const GoalDayMetrics& day : days) {
        if (day.focus_secs != 0 || day.switches != 0) {
            sample.push_back(&day);
        }
    }
    const std::uint64_t n = sample.size();
    if (n == 0) {
        return GoalTargetSuggestion{7200, 30, 1800, 0};
    }

    std::uint64_t focus_sum = 0;
    std::uint64_t distracting_sum = 0;
    double rate_sum = 0;
    std::uint64_t rate_count = 0;
    for (const GoalDayMetrics* day : sample) {
        focus_sum += day->focus_secs;
        distracting_sum += day->distracting_secs;
        if (day->focus_secs >= 1800) {
            rate_sum += static_cast<double>(day->switches) /
                        (static_cast<double>(day->focus_secs) / 3600.0);
            ++rate_count;
        }
    }
    const std::uint64_t avg_focus = focus_sum / n;
    const std::uint64_t avg_distracting = distracting_sum / n;

    GoalTargetSuggestion s;
    s.focus_target_secs =
        std::clamp<std::uint64_t>((avg_focus * 11 / 10 + 450) / 900 * 900, 1800, 28800);
    if (rate_count == 0) {
        s.max_switches_per_hr = 30;
    } else {
        const double x = std::round(rate_sum / static_cast<double>(rate_count) * 0.9);
        const std::uint64_t rounded = x <= 0 ? 0 : static_cast<std::uint64_t>(x);
        s.max_switches_per_hr = std::max<std::uint64_t>((rounded + 2) / 5 * 5, 10);
    }
    s.max_distracting_secs =
        std::max<std::uint64_t>((avg_distracting * 8 / 10 + 150) / 300 * 300, 600);
    s.days_sampled = static_cast<std::uint32_t>(n);
    return s;
}

}  // namespace pondrik

#include "insights/insights.h"

#include <array>

#include "session_logger/timed_activity.h"
#include "time/rfc3339.h"

namespace pondrik {

namespace {

constexpr std::int64_t kMaxCreditSecs = 60;
constexpr std::int64_t kMaxGapSecs = 300;
constexpr std::uint64_t kMinDayCreditSecs = 1800;
constexpr std::uint64_t kMinDeepSecs = 600;
constexpr std::uint64_t kMinRabbitHoleSecs = 1200;
constexpr std::uint32_t kMinHourSamples = 30;
constexpr std::uint32_t kMinHourSwitches = 5;

struct ActivityPoint {
    const std::optional<std::string>* bundle_id;
    Rfc3339Time ts;
    AnimationState state;
};

// Whole seconds from a to b, truncated toward zero.
std::int64_t gap_secs(const ActivityPoint& a, const ActivityPoint& b) {
    const std::int64_t secs = b.ts.instant.secs - a.ts.instant.secs;
    if (secs > 1'000'000 || secs < -1'000'000) {
        return secs;  // far beyond any credit; the nanoseconds cannot change that
    }
    const std::int64_t nanos =
        secs * 1'000'000'000 + (static_cast<std::int64_t>(b.ts.instant.nanos) - a.ts.instant.nanos);
    return nanos / 1'000'000'000;
}

std::uint64_t credit_of(std::int64_t gap) {
    return gap >= 1 && gap <= kMaxGapSecs
               ? static_cast<std::uint64_t>(std::min(gap, kMaxCreditSecs))
               : 0;
}

bool breaks_run(std::int64_t gap) {
    return gap > kMaxGapSecs;
}

std::optional<DeepCategory> deep_category(AnimationState state) {
    switch (state) {
        case AnimationState::Coding:
        case AnimationState::CodingMusic:
            return DeepCategory::Coding;
        case AnimationState::Writing:
        case AnimationState::WritingMusic:
            return DeepCategory::Writing;
        case AnimationState::Reading:
        case AnimationState::ReadingMusic:
            return DeepCategory::Reading;
        default:
            return std::nullopt;
    }
}

bool is_rabbit_hole_state(AnimationState state) {
    return state == AnimationState::Browsing || state == AnimationState::Social ||
           state == AnimationState::Entertainment;
}

std::optional<DeepSession> longest_deep_session(const std::vector<ActivityPoint>& points) {
    struct Run {
        DeepCategory category;
        std::size_t first;
        std::uint64_t secs;
    };
    std::optional<Run> current;
    std::optional<Run> best;
    auto close = [&] {
        if (current && (!best || current->secs > best->secs)) {
            best = current;
        }
        current.reset();
    };
    for (std::size_t j = 0; j < points.size(); ++j) {
        const bool has_next = j + 1 < points.size();
        const std::int64_t gap = has_next ? gap_secs(points[j], points[j + 1]) : 0;
        const std::uint64_t credit = has_next ? credit_of(gap) : 0;
        const std::optional<DeepCategory> category = deep_category(points[j].state);
        if (!category) {
            close();
        } else if (current && current->category == *category) {
            current->secs += credit;
        } else {
            close();
            current = Run{*category, j, credit};
        }
        if (has_next && breaks_run(gap)) {
            close();
        }
    }
    close();
    if (!best || best->secs < kMinDeepSecs) {
        return std::nullopt;
    }
    const Rfc3339Time& first = points[best->first].ts;
    return DeepSession{best->category, best->secs,
                       format_rfc3339(first.instant, first.offset_secs)};
}

std::optional<FragmentedHour> most_fragmented_hour(const std::vector<ActivityPoint>& points) {
    std::array<std::uint32_t, 24> samples{};
    std::array<std::uint32_t, 24> switches{};
    for (std::size_t j = 0; j + 1 < points.size(); ++j) {
        const ActivityPoint& p = points[j];
        const ActivityPoint& q = points[j + 1];
        const int h = p.ts.local_hour();
        ++samples[h];
        const std::int64_t gap = gap_secs(p, q);
        if (gap >= 1 && gap <= kMaxGapSecs && q.bundle_id->has_value() &&
            (!p.bundle_id->has_value() || **p.bundle_id != **q.bundle_id)) {
            ++switches[h];
        }
    }
    std::optional<FragmentedHour> best;
    for (std::uint32_t h = 0; h < 24; ++h) {
        if (samples[h] >= kMinHourSamples && (!best || switches[h] >= best->switch_count)) {
            best = FragmentedHour{h, switches[h]};
        }
    }
    if (!best || best->switch_count < kMinHourSwitches) {
        return std::nullopt;
    }
    return best;
}

std::optional<RabbitHoles> rabbit_holes(const std::vector<ActivityPoint>& points) {
    std::uint64_t episode = 0;
    RabbitHoles holes;
    auto end_episode = [&] {
        if (episode >= kMinRabbitHoleSecs) {
            holes.total_secs += episode;
            ++holes.episode_count;
        }
        episode = 0;
    };
    for (std::size_t j = 0; j < points.size(); ++j) {
        const bool has_next = j + 1 < points.size();
        const std::int64_t gap = has_next ? gap_secs(points[j], points[j + 1]) : 0;
        if (is_rabbit_hole_state(points[j].state)) {
            if (has_next) {
                episode += credit_of(gap);
            }
        } else if (episode != 0) {
            end_episode();
        }
        if (has_next && breaks_run(gap) && episode != 0) {
            end_episode();
        }
    }
    end_episode();
    if (holes.episode_count == 0) {
        return std::nullopt;
    }
    return holes;
}

}  // namespace

DayInsights compute_insights(const std::vector<SessionRecord>& records) {
    std::vector<ActivityPoint> points;
    points.reserve(records.size());
    for (const TimedActivity& t : timed_activities(records)) {
        points.push_back(ActivityPoint{&t.activity->bundle_id, t.ts, t.activity->state});
    }
    if (points.size() < 2) {
        return {};
    }
    std::uint64_t total = 0;
    for (std::size_t j = 0; j + 1 < points.size(); ++j) {
        total += credit_of(gap_secs(points[j], points[j + 1]));
    }
    if (total < kMinDayCreditSecs) {
        return {};
    }
    return DayInsights{longest_deep_session(points), most_fragmented_hour(points),
                       rabbit_holes(points)};
}

}  // namespace pondrik

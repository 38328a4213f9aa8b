#include "goals/goal_metrics.h"

#include <gtest/gtest.h>

#include "../support/activity_records.h"
#include "../support/scoped_tz.h"
#include "../support/temp_dir.h"
#include "session_logger/session_logger.h"

namespace pondrik {
namespace {

using testing::activity;
using testing::ts_at;
using S = AnimationState;

// 2026-03-02 00:00:00 UTC.
constexpr std::int64_t kDay = 1772409600;
constexpr std::int64_t kDayMs = kDay * 1000;
constexpr std::int64_t kFullDayEnd = kDayMs + 86'400'000;

std::string at(int h, int m, int s = 0, int offset_secs = 0) {
    return ts_at(kDay + h * 3600 + m * 60 + s, offset_secs);
}

StateSet social_entertainment() {
    return distracting_states({"social", "entertainment"}, {});
}

std::vector<SessionRecord> worked_example() {
    return {activity(at(9, 0), S::Coding, "app.a"), activity(at(9, 2, 30), S::Browsing, "app.b"),
            activity(at(9, 10), S::Social, "app.b"), activity(at(9, 11), S::Coding, "app.a")};
}

TEST(DayMetrics, WorkedExampleAtSeveralLimits) {
    struct Case {
        std::int64_t limit;
        GoalDayMetrics expected;
    };
    const Case cases[] = {
        {1440, {420, 2, 60, 780}}, {553, {240, 2, 60, 600}},  {551, {120, 1, 60, 480}},
        {-5, {0, 0, 0, 0}},        {5000, {420, 2, 60, 780}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            day_metrics(worked_example(), kDayMs, c.limit, kFullDayEnd, social_entertainment()),
            c.expected)
            << "limit " << c.limit;
    }
}

TEST(DayMetrics, SpansGapsAndUnnamedRecords) {
    struct Case {
        const char* what;
        std::vector<SessionRecord> records;
        GoalDayMetrics expected;
    };
    const Case cases[] = {
        {"no records", {}, {0, 0, 0, 0}},
        {"a record 20 minutes later: the first counts five minutes",
         {activity(at(9, 0), S::Coding), activity(at(9, 20), S::Idle)},
         {300, 0, 0, 300}},
        {"two records inside one minute: the first counts nothing",
         {activity(at(9, 0, 10), S::Social, "app.b"), activity(at(9, 0, 40), S::Coding),
          activity(at(9, 2), S::Idle)},
         {120, 1, 0, 120}},
        {"an unnamed record between two of one app counts nothing and no switch",
         {activity(at(9, 0), S::Coding, "app.a"), activity(at(9, 1), S::Coding, ""),
          activity(at(9, 2), S::Coding, "app.a"), activity(at(9, 3), S::Idle, "app.a")},
         {120, 0, 0, 120}},
        {"a record 30 s before the start covers minute 0 and starts the switch count",
         {activity(ts_at(kDay - 30), S::Coding, "app.a"),
          activity(ts_at(kDay + 90), S::Coding, "app.b"),
          activity(ts_at(kDay + 150), S::Idle, "app.b")},
         {120, 1, 0, 120}},
        {"records are sorted by instant whatever the offset they were written with",
         {activity(at(9, 2), S::Idle, "app.a"), activity(at(9, 0, 0, 3600), S::Coding, "app.a")},
         {120, 0, 0, 120}},
        {"the last record stops at the day end",
         {activity(at(23, 58), S::Coding)},
         {120, 0, 0, 120}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(day_metrics(c.records, kDayMs, 1440, kFullDayEnd, social_entertainment()),
                  c.expected)
            << c.what;
    }
}

TEST(DayMetrics, DistractingSetHoldingAFocusStateCountsBoth) {
    const StateSet coding = distracting_states({"coding"}, {});
    const GoalDayMetrics m =
        day_metrics({activity(at(9, 0), S::Coding), activity(at(9, 3), S::Idle)}, kDayMs, 1440,
                    kFullDayEnd, coding);
    EXPECT_EQ(m.focus_secs, 180u);
    EXPECT_EQ(m.distracting_secs, 180u);
    const GoalDayMetrics none =
        day_metrics({activity(at(9, 0), S::Social), activity(at(9, 3), S::Idle)}, kDayMs, 1440,
                    kFullDayEnd, StateSet{});
    EXPECT_EQ(none.distracting_secs, 0u);
}

TEST(DistractingStates, ResolvesCustomAndBuiltInIds) {
    const std::vector<CustomCategory> custom = {
        {"deep-video", "Deep video", RuleCategory::entertainment},
        {"skip", "Skip", RuleCategory::ignore}};
    auto set_of = [](std::initializer_list<S> states) {
        StateSet s;
        for (S st : states)
            s.set(static_cast<std::size_t>(st));
        return s;
    };
    EXPECT_EQ(distracting_states({"social", "entertainment"}, custom),
              set_of({S::Social, S::Entertainment}));
    EXPECT_EQ(distracting_states({"ignore", "no-such-id", "skip"}, custom), StateSet{});
    EXPECT_EQ(distracting_states({"deep-video"}, custom), set_of({S::Entertainment}));
    EXPECT_EQ(distracting_states({}, custom), StateSet{});
    EXPECT_EQ(distracting_states({"coding", "coding", "personal-chat"}, custom),
              set_of({S::Coding, S::CodingMusic, S::Chatting}));
}

TEST(SuggestTargets, WorkedExamples) {
    struct Case {
        std::vector<GoalDayMetrics> days;
        GoalTargetSuggestion expected;
    };
    const Case cases[] = {
        {{}, {7200, 30, 1800, 0}},
        {{{0, 0, 5000, 100}, {0, 0, 0, 0}}, {7200, 30, 1800, 0}},
        {{{7200, 20, 1000, 0}}, {8100, 10, 900, 1}},
        {{{7200, 60, 1000, 0}, {3600, 50, 2400, 0}}, {6300, 35, 1500, 2}},
        {{{1200, 30, 0, 0}}, {1800, 30, 600, 1}},
        {{{30000, 200, 10000, 0}}, {28800, 20, 8100, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(suggest_targets(c.days), c.expected) << c.days.size() << " days";
    }
}

TEST(Dates, ShiftAndDayBounds) {
    EXPECT_EQ(shift_date("2024-03-01", -1), "2024-02-29");
    EXPECT_EQ(shift_date("2026-03-02", -7), "2026-02-23");
    EXPECT_EQ(shift_date("not a date", -1), std::nullopt);
    EXPECT_EQ(shift_date("0000-01-01", -1), std::nullopt);

    testing::ScopedTz tz("America/New_York");
    // Clocks go forward on 2026-03-08 and back on 2026-11-01.
    const std::int64_t mar8 = *day_start_local("2026-03-08");
    EXPECT_EQ(mar8, (1772946000LL) * 1000);
    EXPECT_EQ(*day_end_local("2026-03-08") - mar8, 23 * 3'600'000LL);
    EXPECT_EQ(*day_end_local("2026-11-01") - *day_start_local("2026-11-01"), 25 * 3'600'000LL);
    EXPECT_EQ(*day_end_local("2026-03-02") - *day_start_local("2026-03-02"), 24 * 3'600'000LL);
    EXPECT_EQ(day_start_local("2026-02-30"), std::nullopt);
}

TEST(Dates, SkippedAndRepeatedMidnights) {
    // Santiago moves its clocks at midnight: forward on 2026-09-06 (00:00 becomes 01:00), back at
    // the end of 2026-04-04 (24:00 becomes 23:00).
    testing::ScopedTz tz("America/Santiago");
    EXPECT_EQ(day_start_local("2026-09-06"), std::nullopt);
    // The day before ends where the clock jumps from 00:00 to 01:00, 24 hours after it began.
    EXPECT_EQ(*day_end_local("2026-09-05") - *day_start_local("2026-09-05"), 24 * 3'600'000LL);
    EXPECT_EQ(*day_end_local("2026-04-04") - *day_start_local("2026-04-04"), 25 * 3'600'000LL);
}

TEST(DayMetrics, ShortDayDoesNotCountTheNextDaysFirstHour) {
    testing::ScopedTz tz("America/New_York");
    const std::int64_t start = *day_start_local("2026-03-08");
    const std::int64_t end = *day_end_local("2026-03-08");
    // The day's last record, two minutes before the next local midnight: it counts those two
    // minutes, not five running into the next day.
    const GoalDayMetrics m = day_metrics({activity(ts_at(end / 1000 - 120, -4 * 3600), S::Coding)},
                                         start, 1440, end, StateSet{});
    EXPECT_EQ(m.focus_secs, 120u);
}

// The Stats tab reads the same day logs (ui/test/unit/stats-day-data.test.mjs) and must show
// the same focus time as the goal card measured here.
TEST(DayMetrics, DayLogsWhoseStampsSortOtherwiseThanTheirInstants) {
    testing::ScopedTz tz("Europe/Berlin");
    const struct {
        const char* file;
        const char* date;
        std::uint64_t focus_secs;
    } cases[] = {
        {"clocks-go-back.jsonl", "2026-10-25", 900},
        {"zone-change.jsonl", "2026-03-10", 600},
    };
    for (const auto& c : cases) {
        const std::string text = testing::read_file_text(
            std::filesystem::path(PONDRIK_FIXTURES_DIR) / "day_log" / c.file);
        ASSERT_FALSE(text.empty()) << c.file;
        const GoalDayMetrics m =
            day_metrics(SessionLogger::parse_day_text(text), *day_start_local(c.date), 1440,
                        *day_end_local(c.date), StateSet{});
        EXPECT_EQ(m.focus_secs, c.focus_secs) << c.file;
    }
}

}  // namespace
}  // namespace pondrik

#include "insights/insights.h"

#include <gtest/gtest.h>

#include "../support/activity_records.h"
#include "json/record.h"

namespace pondrik {
namespace {

using testing::activity;
using testing::ts_at;
using S = AnimationState;

// 2026-03-02 09:00:00 UTC.
constexpr std::int64_t kNine = 1772409600 + 9 * 3600;

// Records one after the other, `step` seconds apart from `first`, each (state, app).
struct Run {
    int count;
    S state;
    const char* app;
};
std::vector<SessionRecord> runs(std::int64_t first, int step, std::initializer_list<Run> parts) {
    std::vector<SessionRecord> out;
    std::int64_t t = first;
    for (const Run& run : parts) {
        for (int i = 0; i < run.count; ++i) {
            out.push_back(activity(ts_at(t), run.state, run.app));
            t += step;
        }
    }
    return out;
}

// Alternating apps A and B, all in one state.
std::vector<SessionRecord> alternating(int count, S state) {
    std::vector<SessionRecord> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(activity(ts_at(kNine + 60 * i), state, i % 2 ? "app.b" : "app.a"));
    }
    return out;
}

TEST(Insights, WorkedExamples) {
    struct Case {
        const char* what;
        std::vector<SessionRecord> records;
        const char* expected;
    };
    const Case cases[] = {
        {"no records",
         {},
         R"({"longest_deep_session":null,"most_fragmented_hour":null,"rabbit_holes":null})"},
        {"one record", runs(kNine, 60, {{1, S::Coding, "a"}}),
         R"({"longest_deep_session":null,"most_fragmented_hour":null,"rabbit_holes":null})"},
        {"30 records: 1,740 s, too little", runs(kNine, 60, {{30, S::Coding, "a"}}),
         R"({"longest_deep_session":null,"most_fragmented_hour":null,"rabbit_holes":null})"},
        {"31 records: 1,800 s", runs(kNine, 60, {{31, S::Coding, "a"}}),
         R"({"longest_deep_session":{"category":"coding","duration_secs":1800,"start_ts":"2026-03-02T09:00:00+00:00"},"most_fragmented_hour":null,"rabbit_holes":null})"},
        {"coding, browsing, coding",
         runs(kNine, 60, {{20, S::Coding, "a"}, {15, S::Browsing, "b"}, {10, S::Coding, "a"}}),
         R"({"longest_deep_session":{"category":"coding","duration_secs":1200,"start_ts":"2026-03-02T09:00:00+00:00"},"most_fragmented_hour":null,"rabbit_holes":null})"},
        {"40 alternating coding points", alternating(40, S::Coding),
         R"({"longest_deep_session":{"category":"coding","duration_secs":2340,"start_ts":"2026-03-02T09:00:00+00:00"},"most_fragmented_hour":{"hour":9,"switch_count":39},"rabbit_holes":null})"},
        {"25 social then 15 coding", runs(kNine, 60, {{25, S::Social, "s"}, {15, S::Coding, "a"}}),
         R"({"longest_deep_session":{"category":"coding","duration_secs":840,"start_ts":"2026-03-02T09:25:00+00:00"},"most_fragmented_hour":null,"rabbit_holes":{"total_secs":1500,"episode_count":1}})"},
        {"browsing, social and entertainment make one episode",
         runs(kNine, 60,
              {{10, S::Browsing, "b"}, {10, S::Social, "s"}, {12, S::Entertainment, "e"}}),
         R"({"longest_deep_session":null,"most_fragmented_hour":null,"rabbit_holes":{"total_secs":1860,"episode_count":1}})"},
        {"two equal coding runs around a browsing point: the earlier wins",
         runs(kNine, 60, {{16, S::Coding, "a"}, {1, S::Browsing, "b"}, {16, S::Writing, "w"}}),
         R"({"longest_deep_session":{"category":"coding","duration_secs":960,"start_ts":"2026-03-02T09:00:00+00:00"},"most_fragmented_hour":null,"rabbit_holes":null})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json::to_text(compute_insights(c.records)), c.expected) << c.what;
    }
}

TEST(Insights, GapsSplitRunsAndCreditNothing) {
    // 20 coding points, a gap of 6 minutes, 20 more; then the same with exactly 300 s.
    std::vector<SessionRecord> split = runs(kNine, 60, {{20, S::Coding, "a"}});
    const auto after = runs(kNine + 19 * 60 + 360, 60, {{20, S::Coding, "a"}});
    split.insert(split.end(), after.begin(), after.end());
    const DayInsights s = compute_insights(split);
    ASSERT_TRUE(s.longest_deep_session);
    EXPECT_EQ(s.longest_deep_session->duration_secs, 1140u);

    std::vector<SessionRecord> joined = runs(kNine, 60, {{20, S::Coding, "a"}});
    const auto next = runs(kNine + 19 * 60 + 300, 60, {{20, S::Coding, "a"}});
    joined.insert(joined.end(), next.begin(), next.end());
    const DayInsights j = compute_insights(joined);
    ASSERT_TRUE(j.longest_deep_session);
    EXPECT_EQ(j.longest_deep_session->duration_secs, 2340u);
}

TEST(Insights, FragmentedHourTiesGoToTheLaterHourAndOffsetsCountLocally) {
    // Hours 9 and 10 (the second written at +01:00, so it reads as hour 11), each 30 samples with
    // alternating apps.
    std::vector<SessionRecord> records;
    for (int i = 0; i < 60; ++i) {
        const int offset = i < 30 ? 0 : 3600;
        records.push_back(activity(ts_at(kNine + 60 * i + (i >= 30 ? 1800 : 0), offset),
                                   S::Browsing, i % 2 ? "app.b" : "app.a"));
    }
    records.push_back(activity(ts_at(kNine + 60 * 60 + 1800), S::Idle, "app.a"));
    const DayInsights d = compute_insights(records);
    ASSERT_TRUE(d.most_fragmented_hour);
    EXPECT_EQ(d.most_fragmented_hour->hour, 11u);
    EXPECT_EQ(d.most_fragmented_hour->switch_count, 30u);
}

TEST(Insights, SwitchesNeedAnIdentifierOnTheSecondPoint) {
    // 35 points a minute apart alternating between an unnamed point and app A: only the steps to A
    // count.
    std::vector<SessionRecord> records;
    for (int i = 0; i < 35; ++i) {
        records.push_back(activity(ts_at(kNine + 60 * i), S::Coding, i % 2 ? "app.a" : ""));
    }
    const DayInsights d = compute_insights(records);
    ASSERT_TRUE(d.most_fragmented_hour);
    EXPECT_EQ(d.most_fragmented_hour->switch_count, 17u);
}

}  // namespace
}  // namespace pondrik

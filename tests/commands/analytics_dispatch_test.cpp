// The analytics commands as a page reaches them, on the fixture week (2026-03-02 to 2026-03-08,
// Berlin time) with the clock at 2026-03-08 12:00.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver.h"

namespace pondrik {
namespace {

using testing::Driver;
using Lines = std::vector<std::string>;

class AnalyticsDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(driver_.data_dir());
        std::filesystem::copy(std::filesystem::path(PONDRIK_FIXTURES_DIR) / "analytics/data",
                              driver_.data_dir(), std::filesystem::copy_options::recursive);
        driver_.set_clock("2026-03-08 12:00:00");
    }

    Driver driver_{"Europe/Berlin"};
};

TEST_F(AnalyticsDispatch, DayFiguresOfTheWeek) {
    const Lines answers = driver_.run({
        R"({"cmd":"get_insights_for_date","args":{"date":"2026-03-08"}})",
        R"({"cmd":"get_insights_for_date","args":{"date":"2026-03-01"}})",
        R"({"cmd":"get_goal_snapshot","args":{"date":"2026-03-08"}})",
        R"({"cmd":"get_goal_snapshot","args":{"date":"8 March"}})",
        R"({"cmd":"suggest_goal_targets"})",
        R"({"cmd":"goal_focus_streak"})",
        R"({"cmd":"get_distraction_summary"})",
    });
    EXPECT_EQ(
        answers,
        (Lines{
            R"({"ok":{"longest_deep_session":{"category":"coding","duration_secs":5400,"start_ts":"2026-03-08T09:00:00+01:00"},"most_fragmented_hour":null,"rabbit_holes":{"total_secs":1320,"episode_count":1}}})",
            R"({"ok":{"longest_deep_session":null,"most_fragmented_hour":null,"rabbit_holes":null}})",
            R"({"ok":{"goal":{"enabled":true,"focus_target_secs":3600,"distracting_categories":["social","entertainment"]},"current":{"focus_secs":5400,"switches":0,"distracting_secs":0,"active_secs":5400},"yesterday":{"focus_secs":5400,"switches":0,"distracting_secs":0,"active_secs":5400},"yesterday_full":{"focus_secs":5400,"switches":1,"distracting_secs":1320,"active_secs":6720},"last_week":null,"end_min":720,"is_today":true}})",
            R"({"ok":null})",
            R"({"ok":{"focus_target_secs":5400,"max_switches_per_hr":10,"max_distracting_secs":600,"days_sampled":6}})",
            R"({"ok":4})",
            R"({"ok":{"weekly":{"total_secs":4500,"days_covered":7,"top_sources":[{"name":"YouTube","secs":3900,"sessions":3,"peak_hour":22,"days_present":3},{"name":"Reddit","secs":600,"sessions":1,"peak_hour":14,"days_present":1}]},"narration":"This week YouTube pulled you away the most — about 1h 5m, most days late at night.","generated_at":"2026-03-08T06:00:00+01:00","today":{"total_secs":1320,"days_covered":1,"top_sources":[{"name":"YouTube","secs":1320,"sessions":1,"peak_hour":22,"days_present":1}]}}})",
        }));
}

TEST_F(AnalyticsDispatch, GoalMomentState) {
    const Lines answers = driver_.run({
        R"({"cmd":"get_goal_moment_state"})",
        R"({"cmd":"mark_goal_moment","args":{"kind":"Morning","date":"2026-03-08"}})",
        R"({"cmd":"mark_goal_moment","args":{"kind":"morning","date":"2026-03-08"}})",
        R"({"cmd":"set_goal_nudge_state","args":{"args":{"day":"2026-03-08","lastNudgeAt":1.5,"firedKinds":[]}}})",
        R"({"cmd":"set_goal_nudge_state","args":{"args":{"day":"2026-03-08","lastNudgeAt":0,"firedKinds":["all-met"]}}})",
        R"({"cmd":"get_goal_moment_state"})",
    });
    EXPECT_EQ(
        answers,
        (Lines{
            R"({"ok":{"fired_kinds":[]}})",
            R"({"ok":null})",
            R"({"ok":null})",
            R"({"err":"invalid args `args` for command `set_goal_nudge_state`: invalid type: floating point `1.5`, expected i64"})",
            R"({"ok":null})",
            R"({"ok":{"last_morning_date":"2026-03-08","nudge_day":"2026-03-08","last_nudge_at":0,"fired_kinds":["all-met"]}})",
        }));
}

}  // namespace
}  // namespace pondrik

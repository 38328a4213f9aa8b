#include "commands/analytics.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../support/activity_records.h"
#include "../support/fixture_week.h"
#include "../support/scoped_tz.h"
#include "../support/temp_dir.h"
#include "json/parse.h"
#include "time/local_time.h"

namespace pondrik {
namespace {

// The fixture week copied so that its last day is today, with a goal of an hour of focus.
class FixtureWeek : public ::testing::Test {
protected:
    void SetUp() override {
        testing::copy_fixture_week(dir_.path());
        std::ofstream(dir_.path() / "config.json")
            << R"({"goal": {"enabled": true, "focus_target_secs": 3600}})";
        logger_.emplace(dir_.path());
        config_.emplace(dir_.path());
    }

    std::string days_ago(int n) const { return *shift_date(today_local_date(), -n); }

    testing::TempDir dir_{"analytics"};
    std::optional<SessionLogger> logger_;
    std::optional<ConfigManager> config_;
};

TEST_F(FixtureWeek, InsightsOfToday) {
    EXPECT_EQ(
        json::to_text(get_insights_for_date(*logger_, *config_, today_local_date())),
        R"({"longest_deep_session":{"category":"coding","duration_secs":5400,"start_ts":")" +
            today_local_date() +
            R"(T09:00:00+01:00"},"most_fragmented_hour":null,"rabbit_holes":{"total_secs":1320,"episode_count":1}})");
    EXPECT_EQ(json::to_text(get_insights_for_date(*logger_, *config_, "yesterday")),
              R"({"longest_deep_session":null,"most_fragmented_hour":null,"rabbit_holes":null})");
}

TEST_F(FixtureWeek, SnapshotOfAPastDay) {
    const std::optional<GoalSnapshot> snapshot = get_goal_snapshot(*logger_, *config_, days_ago(1));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(
        json::to_text(*snapshot),
        R"({"goal":{"enabled":true,"focus_target_secs":3600,"distracting_categories":["social","entertainment"]},"current":{"focus_secs":5400,"switches":1,"distracting_secs":1320,"active_secs":6720},"yesterday":{"focus_secs":5400,"switches":1,"distracting_secs":1260,"active_secs":6660},"yesterday_full":{"focus_secs":5400,"switches":1,"distracting_secs":1260,"active_secs":6660},"last_week":null,"end_min":1440,"is_today":false})");
    EXPECT_EQ(get_goal_snapshot(*logger_, *config_, "2026-02-30"), std::nullopt);
}

// The goal card measures a day the clocks change over its real length: the autumn day's last
// hour (its minutes 1,440 to 1,499) counts, as the Stats tab counts it.
TEST(GoalSnapshotOfAClockChangeDay, CountsTheLastHourOfTheLongDay) {
    testing::ScopedTz tz("Europe/Berlin");
    testing::TempDir dir{"analytics-dst"};
    std::ofstream(dir.path() / "config.json")
        << R"({"goal": {"enabled": true, "focus_target_secs": 3600}})";
    std::filesystem::create_directories(dir.path() / "sessions");
    {
        std::ofstream day(dir.path() / "sessions" / "2026-10-25.jsonl");
        const auto line = [&](const char* hhmm, const char* app, const char* state) {
            day << R"({"type":"activity","ts":"2026-10-25T)" << hhmm << R"(:00+01:00","state":")"
                << state << R"(","bundle_id":")" << app
                << R"(","window_title":null,"browser_url":null,"music":false})" << '\n';
        };
        line("22:50", "com.microsoft.vscode", "coding");
        line("23:00", "org.example.notes", "idle");
        for (const char* hhmm : {"23:05", "23:10", "23:15", "23:20", "23:25", "23:30", "23:35",
                                 "23:40", "23:45", "23:50", "23:55"}) {
            line(hhmm, "com.microsoft.vscode", "coding");
        }
    }
    SessionLogger logger(dir.path());
    ConfigManager config(dir.path());
    const std::optional<GoalSnapshot> snapshot = get_goal_snapshot(logger, config, "2026-10-25");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->end_min, 1500u);
    EXPECT_EQ(snapshot->current.focus_secs, (5 + 55) * 60u);
    EXPECT_EQ(snapshot->current.switches, 2u);
}

TEST_F(FixtureWeek, NoSnapshotWithoutAnEnabledGoal) {
    UserConfig config = config_->get();
    config.goal->enabled = false;
    ASSERT_TRUE(config_->update(config));
    EXPECT_EQ(get_goal_snapshot(*logger_, *config_, days_ago(1)), std::nullopt);
    EXPECT_EQ(goal_focus_streak(*logger_, *config_), 0u);
}

TEST_F(FixtureWeek, TargetsAndStreak) {
    EXPECT_EQ(suggest_goal_targets(*logger_, *config_), (GoalTargetSuggestion{5400, 10, 600, 6}));
    EXPECT_EQ(goal_focus_streak(*logger_, *config_), 4u);

    // Today below target: the streak starts from yesterday.
    UserConfig config = config_->get();
    config.goal->focus_target_secs = 5400;
    ASSERT_TRUE(config_->update(config));
    std::filesystem::remove(dir_.path() / "sessions" / (today_local_date() + ".jsonl"));
    EXPECT_EQ(goal_focus_streak(*logger_, *config_), 3u);
}

TEST_F(FixtureWeek, DistractionSummaryAddsTodayToTheCache) {
    DistractionSummaryManager summary(dir_.path());
    EXPECT_EQ(
        json::to_text(get_distraction_summary(*logger_, *config_, summary)),
        R"({"weekly":null,"narration":null,"generated_at":null,"today":{"total_secs":1320,"days_covered":1,"top_sources":[{"name":"YouTube","secs":1320,"sessions":1,"peak_hour":22,"days_present":1}]}})");
}

TEST_F(FixtureWeek, NarrationFromTheLinkIsCheckedAndReplaced) {
    struct Case {
        std::optional<std::string> answer;
        std::string expected;
    };
    const std::string fallback =
        "This week YouTube pulled you away the most \u2014 about 1h 5m, most days late at night.";
    const Case cases[] = {
        {std::nullopt, fallback},
        {"Your browser kept you busy, mostly on YouTube.", fallback},
        {"Reddit took most of your week.", fallback},
        {"Late-night YOUTUBE sessions added up.", "Late-night YOUTUBE sessions added up."},
    };
    for (const Case& c : cases) {
        std::optional<DistractionsInput> asked;
        const DistractionSummaryCache built =
            build_distraction_summary(*logger_, *config_, [&](const DistractionsInput& input) {
                asked = input;
                return c.answer;
            });
        EXPECT_EQ(built.narration, c.expected);
        ASSERT_TRUE(asked);
        EXPECT_EQ(
            json::to_text(*asked),
            R"({"windowDays":7,"totalMins":75,"sources":[{"name":"YouTube","totalMins":65,"sessions":3,"peakHour":22,"daysPresent":3},{"name":"Reddit","totalMins":10,"sessions":1,"peakHour":14,"daysPresent":1}]})");
        EXPECT_EQ(built.generated_date, today_local_date());
    }
}

TEST(DistractionNarration, ShortNamesNeedNotAppear) {
    const DistractionPatterns x{700, 7, {{"X", 700, 2, 9, 2}}};
    EXPECT_TRUE(accept_distraction_narration("Scrolling took 11 minutes.", x));
    EXPECT_FALSE(accept_distraction_narration("The internet took 11 minutes.", x));
}

TEST(DistractionSummaryBuild, UnderTenMinutesAsksNobody) {
    testing::TempDir dir("analytics");
    SessionLogger logger(dir.path());
    ConfigManager config(dir.path());
    // 599 s of social time today: ten records a minute apart, the last one 59 s after the ninth.
    const std::int64_t start = *day_start_local(today_local_date()) / 1000 + 3600;
    std::ofstream out(dir.path() / "sessions" / (today_local_date() + ".jsonl"));
    for (int i = 0; i < 11; ++i) {
        const std::int64_t t = start + (i < 10 ? 60 * i : 60 * 9 + 59);
        const auto offset = utc_offset_at(t).value_or(0);
        out << testing::activity(testing::ts_at(t, offset), AnimationState::Social,
                                 i < 10 ? "com.apple.Safari" : "",
                                 std::string("https://reddit.com/"))
                   .serialize()
            << "\n";
    }
    out.close();
    bool asked = false;
    const DistractionSummaryCache built =
        build_distraction_summary(logger, config, [&](const DistractionsInput&) {
            asked = true;
            return std::optional<std::string>("Reddit");
        });
    EXPECT_EQ(built.weekly->total_secs, 599u);
    EXPECT_FALSE(asked);
    EXPECT_EQ(built.narration, std::nullopt);
}

TEST(NudgeStateArgs, ReadsWholeNumbersOnly) {
    EXPECT_TRUE(json::read_value<NudgeStateArgs>(
        *json::parse(R"({"day":"2026-03-08","lastNudgeAt":0,"firedKinds":[]})")));
    EXPECT_TRUE(json::read_value<NudgeStateArgs>(*json::parse(R"(["d", -5, ["a"]])")));
    for (const char* bad : {R"({"day":"d","lastNudgeAt":1.5,"firedKinds":[]})",
                            R"({"day":"d","lastNudgeAt":9223372036854775808,"firedKinds":[]})",
                            R"({"day":"d","firedKinds":[]})", R"(["d", 0])"}) {
        EXPECT_FALSE(json::read_value<NudgeStateArgs>(*json::parse(bad))) << bad;
    }
}

// A page that sends one of the record's keys twice has a fault of its own: neither value is
// taken. Keys the record does not know stay ignored, repeated or not.
TEST(NudgeStateArgs, RefusesItsOwnKeyGivenTwice) {
    const struct {
        const char* text;
        const char* error;  // empty: read
    } cases[] = {
        {R"({"day":"d","lastNudgeAt":5,"firedKinds":[],"lastNudgeAt":7})",
         "duplicate field `lastNudgeAt`"},
        {R"({"day":"d","day":"d","lastNudgeAt":5,"firedKinds":[]})", "duplicate field `day`"},
        {R"({"firedKinds":["a"],"day":"d","lastNudgeAt":5,"firedKinds":[]})",
         "duplicate field `firedKinds`"},
        {R"({"day":"d","x":1,"lastNudgeAt":5,"x":"y","firedKinds":[]})", ""},
        {R"(["d", 5, ["a"]])", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = json::read_value<NudgeStateArgs>(*json::parse(c.text));
        if (*c.error == '\0') {
            ASSERT_TRUE(read) << read.error();
            EXPECT_EQ(read->last_nudge_at, 5);
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error(), c.error);
        }
    }
}

}  // namespace
}  // namespace pondrik

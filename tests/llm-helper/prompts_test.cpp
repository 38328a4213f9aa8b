#include "prompts.h"

#include <gtest/gtest.h>

#include <limits>

#include "sample_payloads.h"

namespace pondrik::llm {
namespace {

using namespace testing;

TEST(FormatHour12, TwelveHourClock) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "12:00 AM"}, {9, "9:00 AM"},   {11, "11:00 AM"}, {12, "12:00 PM"},
        {13, "1:00 PM"}, {23, "11:00 PM"}, {24, "12:00 PM"}, {-1, "-1:00 AM"},
    };
    for (const auto& [hour, text] : cases) {
        EXPECT_EQ(format_hour12(hour), text) << hour;
    }
}

TEST(FormatDurationMin, MinutesThenHours) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0m"},     {59, "0m"},      {2820, "47m"},   {3540, "59m"},
        {3599, "59m"}, {3600, "1h"},    {3660, "1h 1m"}, {3900, "1h 5m"},
        {7200, "2h"},  {7500, "2h 5m"}, {-120, "-2m"},   {-7200, "-120m"},
    };
    for (const auto& [secs, text] : cases) {
        EXPECT_EQ(format_duration_min(secs), text) << secs;
    }
}

TEST(ClassifyPrompts, QuoteInputsAndEndWithCategory) {
    EXPECT_EQ(build_classify_site_prompt("github.com", std::nullopt),
              "Domain: 'github.com'\n\nCategory:");
    EXPECT_EQ(build_classify_site_prompt("o'reilly.com", std::string("It's 'here'")),
              "Domain: 'o''reilly.com'\nPage title: 'It''s ''here'''\n\nCategory:");
    // A present empty title still gives its line.
    EXPECT_EQ(build_classify_site_prompt("a.com", std::string()),
              "Domain: 'a.com'\nPage title: ''\n\nCategory:");
    EXPECT_EQ(
        build_classify_app_prompt("com.apple.Terminal", std::string("zsh \u2014 80x24")),
        "Linux app id: 'com.apple.Terminal'\nWindow title: 'zsh \u2014 80x24'\n\nCategory:");
    EXPECT_EQ(build_classify_app_prompt("org.gnome.Nautilus", std::nullopt),
              "Linux app id: 'org.gnome.Nautilus'\n\nCategory:");
}

TEST(IntentPrompt, ActivityAsReceivedThenQuestion) {
    EXPECT_EQ(build_intent_prompt("Recent activity:\n- Code 12m\n"),
              "Recent activity:\n- Code 12m\n\n\nWhat are you likely working on right now?");
}

TEST(NarrationPrompt, SentencesForPresentMembers) {
    InsightsPayload insights;
    EXPECT_EQ(build_narration_prompt(insights), "Not much logged yet today.");

    insights = sample_insights();
    EXPECT_EQ(build_narration_prompt(insights), kSampleInsightsPrompt);

    InsightsPayload only_rabbit;
    only_rabbit.rabbit = InsightsPayload::Rabbit{1500, 1};
    EXPECT_EQ(build_narration_prompt(only_rabbit), "Browser drift: 25m across 1 episode.");
    only_rabbit.rabbit->episode_count = 0;
    EXPECT_EQ(build_narration_prompt(only_rabbit), "Browser drift: 25m across 0 episodes.");

    insights.rabbit = InsightsPayload::Rabbit{4000, 3};
    EXPECT_EQ(build_narration_prompt(insights),
              std::string(kSampleInsightsPrompt) + " Browser drift: 1h 6m across 3 episodes.");
}

TEST(TakeawayPrompt, DayComparison) {
    EXPECT_EQ(build_takeaway_prompt(sample_day_takeaway()), kSampleDayTakeawayPrompt);
}

TEST(TakeawayPrompt, WeekWordingOnlyForExactWeek) {
    TakeawayPayload t = sample_day_takeaway();
    t.period = "week";
    t.focus_delta_secs = -900;
    t.switches_delta = 5;
    EXPECT_EQ(build_takeaway_prompt(t),
              "Focus this week so far: 2h 5m \u2014 that's 15m less focus than by this point last "
              "week (you had 1h 20m then) [worse]. App switches this week so far: 30 \u2014 that's "
              "5 more app switches than by this point last week (you had 42 then) [worse \u2014 "
              "more distraction].");
    t.period = "Week";
    EXPECT_EQ(build_takeaway_prompt(t).substr(0, 20), "Focus today so far: ");
}

TEST(TakeawayPrompt, NeutralDeltas) {
    TakeawayPayload t = sample_day_takeaway();
    t.focus_delta_secs = 0;
    t.switches_delta = 0;
    EXPECT_EQ(build_takeaway_prompt(t),
              "Focus today so far: 2h 5m \u2014 that's about the same focus than by this time "
              "yesterday (you had 1h 20m then) [neutral]. App switches today so far: 30 \u2014 "
              "that's about the same app switches than by this time yesterday (you had 42 then) "
              "[neutral].");
}

TEST(TakeawayPrompt, InsightsAndGoals) {
    TakeawayPayload t = sample_day_takeaway();
    t.insights = sample_insights();
    t.insights->rabbit = InsightsPayload::Rabbit{600, 2};  // not part of the takeaway
    t.goal = GoalFactsPayload{};
    t.goal->focus = GoalMetricPayload{7500, 14400, false};
    t.goal->switches = GoalMetricPayload{12, 20, true};
    t.goal->distracting = GoalMetricPayload{1800, 3600, true};
    const std::string base = build_takeaway_prompt(sample_day_takeaway());
    EXPECT_EQ(build_takeaway_prompt(t),
              base +
                  " Longest deep coding block today: 47m starting around 10:00 AM. Most "
                  "fragmented hour today: 2:00 PM with 31 switches. Focus goal: 2h 5m of a 4h "
                  "target [not met]. App-switch goal: 12/hr of an under-20/hr target [met]. "
                  "Distraction goal: 30m of an under-1h target [met].");

    // A goal without any metric adds nothing.
    TakeawayPayload empty_goal = sample_day_takeaway();
    empty_goal.goal = GoalFactsPayload{};
    EXPECT_EQ(build_takeaway_prompt(empty_goal), base);
}

TEST(TakeawayPrompt, ExtremeDeltasDoNotOverflow) {
    TakeawayPayload t = sample_day_takeaway();
    t.focus_delta_secs = std::numeric_limits<std::int64_t>::min();
    t.switches_delta = std::numeric_limits<std::int64_t>::min();
    std::string prompt = build_takeaway_prompt(t);
    EXPECT_NE(prompt.find("9223372036854775808 fewer app switches"), std::string::npos);
    EXPECT_NE(prompt.find("less focus"), std::string::npos);
}

DistractionSourcePayload source(std::string name, std::int64_t mins, std::int64_t days,
                                std::int64_t peak = 21) {
    return {std::move(name), mins, 4, peak, days};
}

TEST(DistractionsPrompt, BiggestSourceThenSmallerOnes) {
    EXPECT_EQ(build_distractions_prompt(sample_distractions()), kSampleDistractionsPrompt);
}

TEST(DistractionsPrompt, HabitThresholdAndAtMostThreeSmaller) {
    DistractionsPayload one{7, 30, {source("Hacker News", 30, 2, 9)}};
    EXPECT_EQ(build_distractions_prompt(one),
              "The user's single biggest recurring distraction over the last 7 days is Hacker "
              "News: 30m total, on 2 of the 7 days, usually around 9:00 AM. Write ONE warm, gentle "
              "sentence about Hacker News specifically \u2014 name Hacker News and mention the "
              "time of day. Never scold.");
    one.sources[0].days_present = 3;
    EXPECT_NE(build_distractions_prompt(one).find("on 3 of the 7 days (a recurring habit), "),
              std::string::npos);

    DistractionsPayload five{7,
                             300,
                             {source("A", 120, 4), source("B", 60, 1), source("C", 50, 1),
                              source("D", 40, 1), source("E", 30, 1)}};
    std::string prompt = build_distractions_prompt(five);
    EXPECT_NE(prompt.find(" Smaller ones: B (1h), C (50m), D (40m). Write ONE"), std::string::npos);
    EXPECT_EQ(prompt.find("E ("), std::string::npos);
}

TEST(DistractionsPrompt, EmptyWithoutSourcesAndSafeWithHugeMinutes) {
    EXPECT_EQ(build_distractions_prompt(DistractionsPayload{7, 0, {}}), "");
    DistractionsPayload huge{7, 0, {source("X", std::numeric_limits<std::int64_t>::max(), 7)}};
    EXPECT_FALSE(build_distractions_prompt(huge).empty());
}

}  // namespace
}  // namespace pondrik::llm

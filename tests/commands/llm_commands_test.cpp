#include "commands/llm_commands.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../support/companion_fixture.h"
#include "time/clock.h"
#include "time/rfc3339.h"

namespace pondrik {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

TEST(TruncateChars, CountsCodePointsAndMarksTheCut) {
    EXPECT_EQ(truncate_chars("abc", 3), "abc");
    EXPECT_EQ(truncate_chars("abcd", 3), "abc\u2026");
    EXPECT_EQ(truncate_chars("\u00e9\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9\u2026");
    EXPECT_EQ(truncate_chars("", 0), "");
    EXPECT_EQ(truncate_chars(std::string(100, 'x'), 100), std::string(100, 'x'));
}

TEST(BuildNarrationInput, TakesThePresentInsightsWithTheLocalStartHour) {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    DayInsights insights;
    EXPECT_EQ(build_narration_input(insights), std::nullopt);
    insights.longest_deep_session =
        DeepSession{DeepCategory::Writing, 5400, "2026-03-08T07:30:00Z"};
    insights.rabbit_holes = RabbitHoles{1320, 2};
    NarrationInput expected;
    expected.deepest = NarrationDeep{"writing", 5400, 8};
    expected.rabbit = NarrationRabbit{1320, 2};
    EXPECT_EQ(build_narration_input(insights), expected);
    insights.longest_deep_session->start_ts = "yesterday";
    insights.most_fragmented_hour = FragmentedHour{14, 9};
    expected.deepest->start_hour = 0;
    expected.fragmented = NarrationFragmented{14, 9};
    EXPECT_EQ(build_narration_input(insights), expected);
}

// suggest_intent against the scripted companion, with today's day file written by the test.
class SuggestIntent : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
        ::setenv("LLM_LOG", (folder_.dir() / "requests").c_str(), 1);
        CaptureStderr();
        llm_ = LlmHelper::spawn(test::scripted_companion(), 5s);
        GetCapturedStderr();
    }
    void TearDown() override { ::unsetenv("LLM_LOG"); }

    // A timestamp `secs_ago` seconds before now, as the day log writes it.
    static std::string ago(double secs_ago) {
        Instant now = now_instant();
        const auto ms = static_cast<std::int64_t>(secs_ago * 1000);
        std::int64_t total = now.secs * 1000 + now.nanos / 1000000 - ms;
        return *format_rfc3339_local(
            Instant{total / 1000, static_cast<std::uint32_t>((total % 1000) * 1000000)});
    }

    void write_today(const std::vector<std::string>& lines) {
        std::ofstream file(logger_.today_file());
        for (const auto& line : lines) {
            file << line << "\n";
        }
    }

    static std::string activity(const std::string& ts, const std::string& state,
                                const std::string& extra = R"("bundle_id":"com.x.Code")") {
        return R"({"type":"activity","ts":")" + ts + R"(","state":")" + state + R"(",)" + extra +
               R"(,"music":false})";
    }
    static std::string intent(const std::string& text) {
        return R"({"type":"intent","ts":"2020-01-01T09:00:00+01:00","pomodoro_number":1,)"
               R"("elapsed_secs":0,"text":")" +
               text + R"(","primary_state":"coding","kind":"typed"})";
    }

    // The activity summary of the last request, as the companion read it.
    std::string last_summary() {
        std::ifstream in(folder_.dir() / "requests");
        std::string line;
        std::string last;
        while (std::getline(in, line)) {
            last = line;
        }
        auto request = json::read_text<LlmRequest>(last);
        return request && request->activity_summary ? *request->activity_summary : "<none>";
    }

    test::CompanionFolder folder_;
    SessionLogger logger_{folder_.dir() / "data"};
    std::shared_ptr<LlmHelper> llm_;
};

TEST_F(SuggestIntent, SummarisesTheWindowAndAnswersTheCompanionsText) {
    write_today({
        activity(ago(40 * 60), "coding"),  // before the default 15-minute window
        intent("Plan the week"),
        intent("   "),
        // Titles lose Unicode white space at their ends too, not only blanks.
        activity(ago(700), "coding",
                 R"("bundle_id":"com.x.Code","window_title":")"
                 "\u00a0 main.cpp \u3000"
                 R"(")"),
        activity(
            ago(560), "browsing",
            R"("bundle_id":"org.mozilla.firefox","browser_url":"HTTPS://Docs.Example.org:8443/a/b","window_title":"It's docs")"),
        activity(ago(420), "idle"),
        activity(ago(400), "social", R"("browser_url":"file:///tmp/x.html")"),
        activity(ago(399.6), "social", R"("browser_url":"file:///tmp/x.html")"),
        activity(ago(30), "email", R"("bundle_id":"com.apple.Mail")"),
        intent("Fix the 'reader'"),
        intent("Review"),
        intent("Ship it"),
    });
    CaptureStderr();
    EXPECT_EQ(suggest_intent(logger_, *llm_, std::nullopt), " Writing the report");
    const std::string log = GetCapturedStderr();
    const std::string summary =
        "Earlier today you noted you were working on:\n"
        "- Fix the ''reader''\n"
        "- Review\n"
        "- Ship it\n"
        "\n"
        "Recent activity:\n"
        "- 2 min coding (Code) \u2014 'main.cpp'\n"
        "- 2 min browsing (docs.example.org) \u2014 'It''s docs'\n"
        "- 2 min on social media (unknown)\n"
        "- 30s doing email (Mail)";
    EXPECT_EQ(last_summary(), summary);
    EXPECT_EQ(log, "[suggest_intent] minutes=15 records=12\n--- summary ---\n" + summary +
                       "\n---\n[llm] suggest_intent error: slow\n"
                       "[suggest_intent] LLM result: Some(\" Writing the report\")\n");
}

TEST_F(SuggestIntent, WindowIsFifteenToSixtyMinutes) {
    write_today({activity(ago(50 * 60), "coding"), activity(ago(20 * 60), "writing"),
                 activity(ago(5 * 60), "reading")});
    const struct {
        std::optional<std::uint32_t> minutes_back;
        const char* head;
        const char* first_line;
    } cases[] = {
        {std::nullopt, "[suggest_intent] minutes=15 records=3\n", "- 2 min reading (Code)"},
        {5, "[suggest_intent] minutes=15 records=3\n", "- 2 min reading (Code)"},
        {30, "[suggest_intent] minutes=30 records=3\n", "- 2 min writing (Code)"},
        {90, "[suggest_intent] minutes=60 records=3\n", "- 2 min coding (Code)"},
    };
    for (const auto& c : cases) {
        CaptureStderr();
        EXPECT_EQ(suggest_intent(logger_, *llm_, c.minutes_back), " Writing the report");
        EXPECT_THAT(GetCapturedStderr(), ::testing::StartsWith(c.head));
        // The earliest entry inside the window comes first.
        EXPECT_THAT(last_summary(), HasSubstr(std::string("Recent activity:\n") + c.first_line));
    }
}

TEST_F(SuggestIntent, KeepsTenLinesAndCutsLongTitles) {
    std::vector<std::string> lines;
    for (int i = 0; i < 12; ++i) {
        lines.push_back(activity(ago(800 - i * 60), "coding",
                                 R"("bundle_id":"com.x.App)" + std::to_string(i) +
                                     R"(","window_title":")" + std::string(150, 'w') + "\""));
    }
    write_today(lines);
    CaptureStderr();
    EXPECT_EQ(suggest_intent(logger_, *llm_, std::nullopt), " Writing the report");
    GetCapturedStderr();
    const std::string summary = last_summary();
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 10);
    EXPECT_THAT(summary, HasSubstr("(App0) \u2014 '" + std::string(100, 'w') + "\u2026'\n"));
}

TEST_F(SuggestIntent, AnswersNullWithoutActivityOrWithoutTheLink) {
    write_today(
        {intent("Plan the week"), activity(ago(30 * 60), "coding"), activity(ago(60), "idle")});
    CaptureStderr();
    EXPECT_EQ(suggest_intent(logger_, *llm_, std::nullopt), std::nullopt);
    EXPECT_EQ(GetCapturedStderr(),
              "[suggest_intent] empty activity summary \u2014 returning None\n");
    llm_->shutdown();
    CaptureStderr();
    EXPECT_EQ(suggest_intent(logger_, *llm_, std::nullopt), std::nullopt);
    EXPECT_EQ(GetCapturedStderr(), "[suggest_intent] LLM unavailable \u2014 skipping\n");
}

}  // namespace
}  // namespace pondrik

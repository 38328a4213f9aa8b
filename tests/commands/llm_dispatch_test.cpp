// The language-model commands as a page reaches them, with the driver attached to the scripted
// companion, on the analytics fixture week (Berlin time) with the clock at 2026-03-08 09:10.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../support/fake_model_server.h"
#include "driver.h"
#include "llm/llm_helper.h"
#include "llm/model_watch.h"

namespace pondrik {
namespace {

using testing::Driver;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

class LlmDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(driver_.data_dir());
        std::filesystem::copy(std::filesystem::path(PONDRIK_FIXTURES_DIR) / "analytics/data",
                              driver_.data_dir(), std::filesystem::copy_options::recursive);
        driver_.set_clock("2026-03-08 09:10:00");
        driver_.set_env("LLM_LOG", (driver_.home() / "requests").string());
    }

    Lines requests() const {
        Lines lines;
        std::ifstream file(driver_.home() / "requests");
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    Driver driver_{"Europe/Berlin"};
};

TEST_F(LlmDispatch, CommandsAnswerTheCompanionsTexts) {
    driver_.set_env("PONDRIK_LLM", PONDRIK_FIXTURES_DIR "/llm/scripted-companion.sh");
    const Lines answers = driver_.run({
        R"({"cmd":"llm_is_available"})",
        R"({"cmd":"narrate_insights_for_date","args":{"date":"2026-03-08"}})",
        R"({"cmd":"narrate_insights_for_date","args":{"date":"2026-03-01"}})",
        R"({"cmd":"summarize_takeaway","args":{"args":{"period":"Day","date":"2026-03-08","focusDeltaSecs":2700,"switchesDelta":0,"currentFocusSecs":5400,"priorFocusSecs":2700,"currentSwitches":3,"priorSwitches":3,"goal":{"focus":[5400,3600,true]}}}})",
        R"({"cmd":"summarize_takeaway","args":{"args":["day","2026-03-08",2700,0,5400,2700,3,3]}})",
        R"({"cmd":"summarize_takeaway","args":{"args":{"period":"day","focusDeltaSecs":30.0,"switchesDelta":0,"currentFocusSecs":0,"priorFocusSecs":0,"currentSwitches":0,"priorSwitches":0}}})",
        R"({"cmd":"classify_site_with_llm","args":{"domain":"news.example","title":null}})",
        R"({"cmd":"classify_app_with_llm","args":{"bundleId":"com.x.Editor","title":""}})",
        R"({"cmd":"suggest_intent","args":{"minutesBack":30}})",
        R"({"cmd":"suggest_intent","args":{"minutesBack":-1}})",
    });
    ASSERT_EQ(answers.size(), 10u);
    EXPECT_EQ(answers[0], R"({"ok":true})");
    EXPECT_EQ(answers[1], R"({"ok":" You coded for **2h**. "})");
    EXPECT_EQ(answers[2], R"({"ok":null})");
    EXPECT_EQ(answers[3], R"({"ok":"45m more focus than by this time yesterday."})");
    EXPECT_EQ(answers[4], R"({"ok":"45m more focus than by this time yesterday."})");
    EXPECT_THAT(answers[5], ::testing::StartsWith(R"({"err":)"));
    EXPECT_EQ(answers[6], R"({"ok":"social"})");
    EXPECT_EQ(answers[7], R"({"ok":""})");
    EXPECT_EQ(answers[8], R"({"ok":" Writing the report"})");
    EXPECT_THAT(answers[9], ::testing::StartsWith(R"({"err":)"));

    const Lines sent = requests();
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[0], R"({"id":1,"op":"availability"})");
    EXPECT_EQ(
        sent[1],
        R"({"id":2,"op":"narrate_insights","insights":{"deepest":{"category":"coding","durationSecs":5400,"startHour":9},"rabbit":{"totalSecs":1320,"episodeCount":1}}})");
    // "Day" is not the period "day": no insights go with it.
    EXPECT_EQ(
        sent[2],
        R"({"id":3,"op":"summarize_takeaway","takeaway":{"period":"Day","focusDeltaSecs":2700,"switchesDelta":0,"currentFocusSecs":5400,"priorFocusSecs":2700,"currentSwitches":3,"priorSwitches":3,"goal":{"focus":{"current":5400,"target":3600,"met":true}}}})");
    EXPECT_EQ(
        sent[3],
        R"({"id":4,"op":"summarize_takeaway","takeaway":{"period":"day","focusDeltaSecs":2700,"switchesDelta":0,"currentFocusSecs":5400,"priorFocusSecs":2700,"currentSwitches":3,"priorSwitches":3,"insights":{"deepest":{"category":"coding","durationSecs":5400,"startHour":9},"rabbit":{"totalSecs":1320,"episodeCount":1}}}})");
    EXPECT_EQ(sent[4], R"({"id":5,"op":"classify_site","domain":"news.example"})");
    EXPECT_EQ(sent[5], R"({"id":6,"op":"classify_app","title":"","bundleId":"com.x.Editor"})");
    EXPECT_THAT(sent[6],
                ::testing::StartsWith(
                    R"({"id":7,"op":"suggest_intent","activitySummary":"Recent activity:\n- )"));
}

// The reader's complaint names the record that could not be read, as "struct <Name>".
TEST_F(LlmDispatch, UnreadableRecordArgumentsNameTheirRecord) {
    const struct {
        const char* request;
        const char* complaint;
    } cases[] = {
        {R"({"cmd":"summarize_takeaway","args":{"args":"week"}})",
         R"(invalid type: string \"week\", expected struct TakeawayArgs)"},
        {R"({"cmd":"summarize_takeaway","args":{"args":["week",null,1,1,1,1,1,1,5]}})",
         "invalid type: integer `5`, expected struct GoalFacts"},
        {R"({"cmd":"summarize_takeaway","args":{"args":["week",null,1,1,1,1,1,1,{"focus":true}]}})",
         "invalid type: boolean `true`, expected struct GoalMetric"},
        {R"({"cmd":"set_goal_nudge_state","args":{"args":7}})",
         "invalid type: integer `7`, expected struct NudgeStateArgs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const std::string answer = driver_.answer(c.request);
        EXPECT_THAT(answer, ::testing::StartsWith(R"({"err":"invalid args `args` for command `)"));
        EXPECT_THAT(answer, ::testing::EndsWith(std::string(c.complaint) + "\"}"));
    }
}

// The records a page hands over refuse one of their own keys given twice, at every level, in
// place of keeping one of the values; unknown keys stay ignored however often they stand.
TEST_F(LlmDispatch, RecordArgumentsRefuseTheirOwnKeysGivenTwice) {
    const std::string takeaway =
        R"("period":"day","focusDeltaSecs":1,"switchesDelta":1,"currentFocusSecs":1,)"
        R"("priorFocusSecs":1,"currentSwitches":1,"priorSwitches":1)";
    const struct {
        std::string request;
        std::string answer;
    } cases[] = {
        {R"({"cmd":"summarize_takeaway","args":{"args":{)" + takeaway + R"(,"period":"week"}}})",
         R"({"err":"invalid args `args` for command `summarize_takeaway`: duplicate field `period`"})"},
        {R"({"cmd":"summarize_takeaway","args":{"args":{)" + takeaway +
             R"(,"goal":{"switches":[1,2,true],"switches":null}}}})",
         R"({"err":"invalid args `args` for command `summarize_takeaway`: duplicate field `switches`"})"},
        {R"({"cmd":"summarize_takeaway","args":{"args":{)" + takeaway +
             R"(,"goal":{"focus":{"current":1,"target":2,"met":true,"target":3}}}}})",
         R"({"err":"invalid args `args` for command `summarize_takeaway`: duplicate field `target`"})"},
        {R"({"cmd":"summarize_takeaway","args":{"args":["day",null,1,1,1,1,1,1,)"
         R"({"distracting":{"met":false,"current":1,"met":true,"target":2}}]}})",
         R"({"err":"invalid args `args` for command `summarize_takeaway`: duplicate field `met`"})"},
        {R"({"cmd":"set_goal_nudge_state","args":{"args":{"day":"2026-03-08","lastNudgeAt":0,"firedKinds":[],"lastNudgeAt":1}}})",
         R"({"err":"invalid args `args` for command `set_goal_nudge_state`: duplicate field `lastNudgeAt`"})"},
        {R"({"cmd":"summarize_takeaway","args":{"args":{"x":1,)" + takeaway +
             R"(,"x":2,"goal":{"y":0,"focus":{"z":1,"current":1,"target":2,"met":true,"z":2},"y":0}}}})",
         R"({"ok":null})"},
        {R"({"cmd":"summarize_takeaway","args":{"args":["day",null,1,1,1,1,1,1,[null,[1,2,false]]]}})",
         R"({"ok":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(driver_.answer(c.request), c.answer);
    }
}

TEST_F(LlmDispatch, WithoutACompanionEveryCommandAnswersNull) {
    const Lines answers = driver_.run({
        R"({"cmd":"llm_is_available"})",
        R"({"cmd":"narrate_insights_for_date","args":{"date":"2026-03-08"}})",
        R"({"cmd":"summarize_takeaway","args":{"args":["week",null,1,1,1,1,1,1]}})",
        R"({"cmd":"classify_site_with_llm","args":{"domain":"a.com"}})",
        R"({"cmd":"classify_app_with_llm","args":{"bundleId":"com.x.App"}})",
        R"({"cmd":"suggest_intent"})",
    });
    EXPECT_EQ(answers, (Lines{R"({"ok":false})", R"({"ok":null})", R"({"ok":null})",
                              R"({"ok":null})", R"({"ok":null})", R"({"ok":null})"}));
    EXPECT_FALSE(std::filesystem::exists(driver_.home() / "requests"));
}

// The built companion in front of a model server on this computer, and the same after the server
// has gone away.
TEST_F(LlmDispatch, TheCompanionReachesALocalModelServer) {
    testing::FakeModelServer server;
    driver_.set_env("PONDRIK_LLM", PONDRIK_LLM_PROGRAM);
    driver_.set_env("PONDRIK_MODEL_URL", server.base_url());
    driver_.capture_errors();
    server.set_answer("Entertainment");
    Lines answers = driver_.run({
        R"({"cmd":"llm_is_available"})",
        R"({"cmd":"classify_site_with_llm","args":{"domain":"video.example","title":"Trailers"}})",
    });
    server.set_answer("You coded for 1h 30m from 9 AM, with one 22-minute detour.");
    answers.push_back(
        driver_.answer(R"({"cmd":"narrate_insights_for_date","args":{"date":"2026-03-08"}})"));
    EXPECT_EQ(answers,
              (Lines{R"({"ok":true})", R"({"ok":"entertainment"})",
                     R"({"ok":"You coded for 1h 30m from 9 AM, with one 22-minute detour."})"}));
    EXPECT_THAT(driver_.errors(), ::testing::HasSubstr("[llm] helper attached"));

    server.stop();
    answers = driver_.run({
        R"({"cmd":"llm_is_available"})",
        R"({"cmd":"classify_site_with_llm","args":{"domain":"video.example"}})",
        R"({"cmd":"narrate_insights_for_date","args":{"date":"2026-03-08"}})",
    });
    EXPECT_EQ(answers, (Lines{R"({"ok":false})", R"({"ok":null})", R"({"ok":null})"}));
    EXPECT_THAT(
        driver_.errors(),
        ::testing::HasSubstr(
            R"([llm] helper reports unavailable: Some("device-not-eligible"); looking again later)"));
}

// A model server that starts after the program (both started at login) is found by the watch,
// and one that stops is let go; a feature that wants the model meanwhile brings the look forward.
TEST(ModelWatch, FollowsAServerThatStartsLateAndStops) {
    int port = 0;
    {
        testing::FakeModelServer reserved;
        port = reserved.port();
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/v1";
    ::setenv("PONDRIK_MODEL_URL", url.c_str(), 1);
    ::testing::internal::CaptureStderr();
    auto llm = LlmHelper::spawn(PONDRIK_LLM_PROGRAM, 10s);
    ::unsetenv("PONDRIK_MODEL_URL");
    EXPECT_FALSE(llm->attached());
    EXPECT_TRUE(llm->child_pid().has_value()) << "the companion stays to look again";

    std::mutex mutex;
    std::vector<bool> heard;
    auto heard_so_far = [&] {
        std::lock_guard lock(mutex);
        return heard;
    };
    auto wait_for = [&](std::vector<bool> expected) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (heard_so_far() != expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        return heard_so_far();
    };
    {
        ModelWatch watch(llm, 200ms, 50ms, [&](bool available) {
            std::lock_guard lock(mutex);
            heard.push_back(available);
        });
        auto server = std::make_unique<testing::FakeModelServer>(port);
        ASSERT_EQ(server->port(), port);
        EXPECT_EQ(wait_for({true}), std::vector<bool>{true});
        EXPECT_TRUE(llm->attached());
        server.reset();
        EXPECT_EQ(wait_for({true, false}), (std::vector<bool>{true, false}));
        EXPECT_FALSE(llm->attached());
    }
    {
        // Regular looks far apart: only the wish of a feature brings the model back.
        ModelWatch watch(llm, 1h, 0ms, [&](bool available) {
            std::lock_guard lock(mutex);
            heard.push_back(available);
        });
        testing::FakeModelServer server(port);
        EXPECT_FALSE(llm->available());
        EXPECT_EQ(wait_for({true, false, true}), (std::vector<bool>{true, false, true}));
    }
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(errors, ::testing::HasSubstr("[llm] no local model server at " + url + "\n"));
    EXPECT_THAT(errors, ::testing::HasSubstr("[llm] local model server at " + url +
                                             ", model tiny-instruct\n"));
    EXPECT_THAT(errors, ::testing::HasSubstr("[llm] local model available; helper attached\n"));
    EXPECT_THAT(errors, ::testing::Not(::testing::HasSubstr("Foundation")));
}

}  // namespace
}  // namespace pondrik

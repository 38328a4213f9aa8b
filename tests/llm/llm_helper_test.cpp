#include "llm/llm_helper.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../support/companion_fixture.h"

namespace pondrik {
namespace {

using namespace std::chrono_literals;
using test::CompanionFolder;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Whether `pid` is gone and reaped: no process and no zombie left under that id.
bool reaped(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

void expect_no_text(LlmHelper& llm) {
    EXPECT_FALSE(llm.attached());
    EXPECT_EQ(llm.classify_site("a.com", std::nullopt), std::nullopt);
    EXPECT_EQ(llm.classify_app("com.x.App", "t"), std::nullopt);
    EXPECT_EQ(llm.narrate_insights({}), std::nullopt);
    EXPECT_EQ(llm.summarize_takeaway({}), std::nullopt);
    EXPECT_EQ(llm.summarize_distractions({}), std::nullopt);
    EXPECT_EQ(llm.suggest_intent("x"), std::nullopt);
}

TEST(LlmHelperSpawn, StaysDetachedWithTheStartUpMessages) {
    CompanionFolder folder;
    const auto not_executable = folder.script("plain", "exit 0", 0644);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {"/nonexistent", "[llm] helper binary not found at \"/nonexistent\", disabled\n"},
        // A bare name is never looked up from the working directory.
        {"pondrik-llm", "[llm] helper binary not found at \"pondrik-llm\", disabled\n"},
        {not_executable.string(),
         "[llm] failed to spawn helper: Permission denied (os error 13)\n"},
    };
    for (const auto& c : cases) {
        CaptureStderr();
        auto llm = LlmHelper::spawn(c.path, 300ms);
        EXPECT_EQ(GetCapturedStderr(), c.message) << c.path;
        EXPECT_EQ(llm->child_pid(), std::nullopt);
        expect_no_text(*llm);
    }
}

TEST(LlmHelperSpawn, ShutsDownAndReapsACompanionThatIsNotAvailable) {
    CompanionFolder folder;
    // Companions that answer get ample time, so a slow machine changes nothing; the silent one
    // shows the time-out itself.
    const struct {
        const char* name;
        const char* body;
        const char* messages;
        std::chrono::milliseconds timeout = 10s;
    } cases[] = {
        {"error-only",
         "read l; printf '%s\\n' '{\"id\":1,\"error\":\"invalid-request\"}'; exec sleep 30",
         "[llm] helper reports unavailable: Some(\"invalid-request\"); disabling\n"},
        {"id-only", "read l; printf '%s\\n' '{\"id\":1}'; exec sleep 30",
         "[llm] helper reports unavailable: None; disabling\n"},
        {"silent", "exec sleep 30",
         "[llm] request timed out after 300ms; disabling helper\n"
         "[llm] no response from helper; disabling\n",
         300ms},
        {"exits", "exit 0", "[llm] no response from helper; disabling\n"},
        // Its background child holds the output open: the whole group goes.
        {"forks", "sleep 30 & read l; printf 'x\\n'; wait",
         "[llm] bad response: x (invalid literal; last read: 'x' at line 1 column 1)\n"
         "[llm] no response from helper; disabling\n"},
    };
    for (const auto& c : cases) {
        const auto path = folder.script(c.name, c.body);
        CaptureStderr();
        auto llm = LlmHelper::spawn(path, c.timeout);
        const std::string messages = GetCapturedStderr();
        EXPECT_EQ(messages, c.messages) << c.name;
        EXPECT_EQ(llm->child_pid(), std::nullopt) << c.name;
        expect_no_text(*llm);
    }
}

// A companion without a model yet stays, answers none, and is asked again when looked again.
TEST(LlmHelperSpawn, KeepsACompanionWithoutAModelAndAsksItAgain) {
    CompanionFolder folder;
    const auto path = folder.script(
        "later",
        "read l; printf '%s\\n' '{\"id\":1,\"result\":\"device-not-eligible\"}'; "
        "read l; printf '%s\\n' '{\"id\":2,\"result\":\"available\"}'; "
        "read l; printf '%s\\n' '{\"id\":3,\"result\":\"available\"}'; "
        "read l; printf '%s\\n' '{\"id\":4,\"result\":\"model-not-ready\"}'; exec sleep 30");
    CaptureStderr();
    auto llm = LlmHelper::spawn(path, 10s);
    EXPECT_FALSE(llm->attached());
    ASSERT_TRUE(llm->child_pid().has_value());
    int wanted = 0;
    llm->on_wanted([&] { ++wanted; });
    expect_no_text(*llm);
    EXPECT_GT(wanted, 0) << "a feature asking for the model wakes the watch";
    EXPECT_TRUE(llm->look_again());
    EXPECT_TRUE(llm->attached());
    EXPECT_FALSE(llm->look_again()) << "still available: no change";
    EXPECT_TRUE(llm->look_again());
    EXPECT_FALSE(llm->attached());
    EXPECT_EQ(
        GetCapturedStderr(),
        "[llm] helper reports unavailable: Some(\"device-not-eligible\"); looking again later\n"
        "[llm] local model available; helper attached\n"
        "[llm] local model no longer available: Some(\"model-not-ready\")\n");
    llm->on_wanted({});
    llm->shutdown();
    EXPECT_FALSE(llm->look_again()) << "nothing to ask once shut";
}

TEST(LlmHelperSpawn, CompanionInheritsNoDescriptorButItsStandardStreams) {
    // As a library's descriptor opened without close-on-exec would be.
    const int leaked = ::open("/dev/urandom", O_RDONLY);
    ASSERT_GE(leaked, 0);
    CompanionFolder folder;
    const auto path = folder.script(
        "fds",
        "read l; n=0; for fd in /proc/$$/fd/*; do [ \"$(readlink \"$fd\")\" = /dev/urandom ] "
        "&& n=$((n+1)); done; printf '{\"id\":1,\"result\":\"%s urandom\"}\\n' \"$n\"");
    CaptureStderr();
    auto llm = LlmHelper::spawn(path, 10s);
    EXPECT_EQ(GetCapturedStderr(),
              "[llm] helper reports unavailable: Some(\"0 urandom\"); looking again later\n");
    ::close(leaked);
}

TEST(LlmHelperSpawn, AttachesToAnAvailableCompanion) {
    CaptureStderr();
    auto llm = LlmHelper::spawn(test::scripted_companion(), 5s);
    EXPECT_EQ(GetCapturedStderr(), "[llm] helper attached, local model available\n");
    EXPECT_TRUE(llm->attached());
    const pid_t pid = *llm->child_pid();
    llm.reset();
    EXPECT_TRUE(reaped(pid));
}

class AttachedLink : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("LLM_LOG", (folder_.dir() / "requests").c_str(), 1);
        ::setenv("LLM_TAKEAWAY", (folder_.dir() / "takeaway").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("LLM_LOG");
        ::unsetenv("LLM_TAKEAWAY");
    }

    std::shared_ptr<LlmHelper> spawn(const std::filesystem::path& path,
                                     std::chrono::milliseconds timeout = 5s) {
        CaptureStderr();
        auto llm = LlmHelper::spawn(path, timeout);
        EXPECT_EQ(GetCapturedStderr(), "[llm] helper attached, local model available\n");
        return llm;
    }

    // A companion that says "available" and then runs `then` with the rest of its input.
    std::filesystem::path available_then(const std::string& name, const std::string& then) {
        return folder_.script(
            name, "read l; printf '%s\\n' '{\"id\":1,\"result\":\"available\"}'\n" + then);
    }

    CompanionFolder folder_;
};

TEST_F(AttachedLink, SendsEachOperationAndTakesItsAnswerMember) {
    auto llm = spawn(test::scripted_companion());
    CaptureStderr();
    EXPECT_EQ(llm->classify_site("news.example", std::string()), "social");
    EXPECT_EQ(llm->classify_app("com.x.Editor", std::nullopt), "");
    NarrationInput insights;
    insights.deepest = NarrationDeep{"coding", 7200, 9};
    EXPECT_EQ(llm->narrate_insights(insights), " You coded for **2h**. ");
    TakeawayInput takeaway{"day", 900, -3, 3600, 2700, 10, 13, std::nullopt, GoalFacts{}};
    EXPECT_EQ(llm->summarize_takeaway(takeaway), "45m more focus than by this time yesterday.");
    EXPECT_EQ(llm->summarize_distractions(DistractionsInput{7, 90, {{"reddit", 60, 4, 21, 3}}}),
              "Mostly reddit.");
    EXPECT_EQ(llm->suggest_intent("Recent activity:\n- 2 min coding (Code)"),
              " Writing the report");
    EXPECT_EQ(GetCapturedStderr(),
              "[llm] summarize_distractions error: model-failed\n"
              "[llm] suggest_intent error: slow\n");
    EXPECT_TRUE(llm->attached());
    EXPECT_EQ(folder_.read("requests"),
              "{\"id\":1,\"op\":\"availability\"}\n"
              "{\"id\":2,\"op\":\"classify_site\",\"domain\":\"news.example\",\"title\":\"\"}\n"
              "{\"id\":3,\"op\":\"classify_app\",\"bundleId\":\"com.x.Editor\"}\n"
              "{\"id\":4,\"op\":\"narrate_insights\",\"insights\":{\"deepest\":{\"category\":"
              "\"coding\",\"durationSecs\":7200,\"startHour\":9}}}\n"
              "{\"id\":5,\"op\":\"summarize_takeaway\",\"takeaway\":{\"period\":\"day\","
              "\"focusDeltaSecs\":900,\"switchesDelta\":-3,\"currentFocusSecs\":3600,"
              "\"priorFocusSecs\":2700,\"currentSwitches\":10,\"priorSwitches\":13,\"goal\":{}}}\n"
              "{\"id\":6,\"op\":\"summarize_distractions\",\"distractions\":{\"windowDays\":7,"
              "\"totalMins\":90,\"sources\":[{\"name\":\"reddit\",\"totalMins\":60,\"sessions\":4,"
              "\"peakHour\":21,\"daysPresent\":3}]}}\n"
              "{\"id\":7,\"op\":\"suggest_intent\",\"activitySummary\":\"Recent activity:\\n- 2 "
              "min coding (Code)\"}\n");
}

TEST_F(AttachedLink, DropsTakeawaysThatClaimUnmetGoalsOrMisstateTheComparison) {
    GoalFacts unmet_focus;
    unmet_focus.focus = GoalMetric{3600, 7200, false};
    GoalFacts met_focus;
    met_focus.focus = GoalMetric{7200, 7200, true};
    const struct {
        const char* answer;
        std::optional<GoalFacts> goal;
        std::optional<std::string> text;
        const char* messages;
    } cases[] = {
        {R"({"id":5,"narration":"You hit your **focus** goal [better] so far!"})", unmet_focus,
         std::nullopt,
         "[llm] dropped takeaway claiming an unmet goal as met: \"You hit your focus goal so "
         "far!\"\n"},
        {R"({"id":5,"narration":"You hit your focus goal so far!"})", met_focus,
         "You hit your focus goal so far!", ""},
        {R"({"id":5,"narration":"Less focus than \"yesterday\"."})", std::nullopt, std::nullopt,
         "[llm] dropped takeaway misstating the comparison: \"Less focus than "
         "\\\"yesterday\\\".\"\n"},
        {R"({"id":5,"narration":"[better]"})", std::nullopt, std::nullopt, ""},
        {R"({"id":5,"error":"model-failed"})", std::nullopt, std::nullopt,
         "[llm] summarize_takeaway error: model-failed\n"},
    };
    auto llm = spawn(test::scripted_companion());
    for (const auto& c : cases) {
        std::ofstream(folder_.dir() / "takeaway") << c.answer << "\n";
        TakeawayInput takeaway{"day", 900, 0, 3600, 2700, 10, 10, std::nullopt, c.goal};
        CaptureStderr();
        EXPECT_EQ(llm->summarize_takeaway(takeaway), c.text) << c.answer;
        EXPECT_EQ(GetCapturedStderr(), c.messages) << c.answer;
    }
    EXPECT_TRUE(llm->attached());
}

TEST_F(AttachedLink, UnreadableAnswersCostOneRequestOnly) {
    auto llm = spawn(available_then("garbage", R"(read l; printf 'not json\n'
read l; printf '\n'
read l; printf '%s\r\n' '{"id":4,"category":"coding","extra":[1]}'
exec cat >/dev/null)"),
                     5s);
    CaptureStderr();
    EXPECT_EQ(llm->classify_site("a.com", std::nullopt), std::nullopt);
    EXPECT_EQ(llm->classify_site("a.com", std::nullopt), std::nullopt);
    EXPECT_EQ(llm->classify_site("a.com", std::nullopt), "coding");
    EXPECT_EQ(GetCapturedStderr(),
              "[llm] bad response: not json (invalid literal; last read: 'no' at line 1 column 2)\n"
              "[llm] bad response:  (unexpected end of input; expected '[', '{', or a literal at "
              "line 1 column 0)\n");
    EXPECT_TRUE(llm->attached());
}

TEST_F(AttachedLink, ShutsDownForGoodWhenTheCompanionDiesOrHangs) {
    const struct {
        const char* name;
        const char* then;
        const char* messages;
        std::chrono::milliseconds timeout = 10s;
    } cases[] = {
        {"dies-mid-answer", R"(read l; printf '{"id":2,"categ'; exit 1)",
         "[llm] bad response: {\"id\":2,\"categ (syntax error while parsing object key - invalid "
         "string: missing closing quote; last read: '\"categ'; expected string literal at line 1 "
         "column 14)\n"},
        {"dies", "read l; exit 0", ""},
        {"hangs", "read l; exec sleep 30", "[llm] request timed out after 2s; disabling helper\n",
         2s},
    };
    for (const auto& c : cases) {
        auto llm = spawn(available_then(c.name, c.then), c.timeout);
        const pid_t pid = *llm->child_pid();
        CaptureStderr();
        EXPECT_EQ(llm->classify_site("a.com", std::nullopt), std::nullopt) << c.name;
        // The second request finds the companion gone: no message, no wait.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(llm->classify_site("a.com", std::nullopt), std::nullopt) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, c.timeout / 2) << c.name;
        EXPECT_EQ(GetCapturedStderr(), c.messages) << c.name;
        EXPECT_FALSE(llm->attached()) << c.name;
        EXPECT_EQ(llm->child_pid(), std::nullopt) << c.name;
        EXPECT_TRUE(reaped(pid)) << c.name;
    }
}

TEST_F(AttachedLink, TakesOnlyTheAnswerToTheWaitingRequest) {
    // Lines of other ids before the answer, and a late second answer to the first request, which
    // must not become the second request's answer.
    const std::string take_id = R"(read l; id=${l#'{"id":'}; id=${id%%,*}; )";
    auto llm = spawn(available_then(
        "stray",
        take_id +
            R"(printf '{"id":99,"category":"stray"}\n{"id":-1,"error":"invalid-request"}\n{"id":%s,"category":"coding"}\n{"id":%s,"category":"late"}\n' "$id" "$id"
)" + take_id +
            R"(printf '{"id":%s,"category":"social"}\n' "$id"
exec cat >/dev/null)"));
    CaptureStderr();
    EXPECT_EQ(llm->classify_site("a.com", std::nullopt), "coding");
    EXPECT_EQ(llm->classify_site("b.com", std::nullopt), "social");
    EXPECT_EQ(GetCapturedStderr(),
              "[llm] discarded an answer to another request (id 99)\n"
              "[llm] discarded an answer to another request (id 2)\n");
    EXPECT_TRUE(llm->attached());
}

TEST_F(AttachedLink, ACompanionWritingWithoutEndIsLetGo) {
    const std::string go = (folder_.dir() / "go").string();
    const struct {
        const char* name;
        std::string then;
        const char* message;
    } cases[] = {
        // One line without end, while a request waits for it.
        {"long-line", "read l; head -c 3000000 /dev/zero | tr '\\0' a; exec sleep 30",
         "[llm] helper output line longer than 1048576 bytes; disabling helper\n"},
        // Lines nobody asked for, while no request waits.
        {"flood", "while [ ! -e '" + go + "' ]; do sleep 0.05; done; exec yes '{\"id\":0}'",
         "[llm] helper output not taken (over 64 lines or 4194304 bytes waiting); disabling "
         "helper\n"},
    };
    for (const auto& c : cases) {
        auto llm = spawn(available_then(c.name, c.then), 10s);
        const pid_t pid = *llm->child_pid();
        CaptureStderr();
        if (std::string(c.name) == "flood") {
            std::ofstream(go) << "";
        } else {
            EXPECT_EQ(llm->classify_site("a.com", std::nullopt), std::nullopt) << c.name;
        }
        for (int i = 0; i < 200 && llm->attached(); ++i)
            std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(llm->attached()) << c.name;
        EXPECT_EQ(llm->classify_site("a.com", std::nullopt), std::nullopt) << c.name;
        EXPECT_EQ(GetCapturedStderr(), c.message) << c.name;
        EXPECT_EQ(llm->child_pid(), std::nullopt) << c.name;
        EXPECT_TRUE(reaped(pid)) << c.name;
    }
}

TEST_F(AttachedLink, CompanionKilledFromOutsideShutsTheLinkSilently) {
    auto llm = spawn(test::scripted_companion());
    const pid_t pid = *llm->child_pid();
    ::kill(pid, SIGKILL);
    CaptureStderr();
    EXPECT_EQ(llm->classify_site("a.com", std::nullopt), std::nullopt);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_FALSE(llm->attached());
    EXPECT_TRUE(reaped(pid));
    llm->shutdown();
    llm->shutdown();
}

TEST_F(AttachedLink, TwoThreadsShareTheLinkOneExchangeAtATime) {
    auto llm = spawn(test::scripted_companion());
    std::vector<std::optional<std::string>> answers(40);
    std::thread other([&] {
        for (int i = 0; i < 20; ++i) {
            answers[static_cast<std::size_t>(i)] =
                llm->summarize_distractions(DistractionsInput{7, 1, {}});
        }
    });
    CaptureStderr();
    for (int i = 20; i < 40; ++i) {
        answers[static_cast<std::size_t>(i)] = llm->classify_site("a.com", std::nullopt);
    }
    other.join();
    GetCapturedStderr();
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(answers[static_cast<std::size_t>(i)], i < 20 ? "Mostly reddit." : "social");
    }
}

TEST_F(AttachedLink, NarratorAsksTheLinkAndAnEmptyOneStandsForNoLink) {
    CaptureStderr();
    auto detached = LlmHelper::spawn("/nonexistent");
    GetCapturedStderr();
    EXPECT_EQ(distraction_narrator(detached)(DistractionsInput{}), std::nullopt);
    auto llm = spawn(test::scripted_companion());
    CaptureStderr();
    EXPECT_EQ(distraction_narrator(llm)(DistractionsInput{7, 60, {}}), "Mostly reddit.");
    GetCapturedStderr();
}

}  // namespace
}  // namespace pondrik

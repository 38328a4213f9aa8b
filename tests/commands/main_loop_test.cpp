// The main loop keeps turning while a command waits for the companion: slow commands run on
// worker lanes and answer through the responder, as the bridge's replies do, on the main loop.

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../support/companion_fixture.h"
#include "../support/temp_dir.h"
#include "commands/dispatcher.h"
#include "config/config_manager.h"
#include "framework/main_thread.h"
#include "framework/managed_state.h"
#include "llm/llm_helper.h"
#include "session_logger/session_logger.h"

namespace pondrik {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class NoEvents : public EventSink {
public:
    void emit(std::string_view, std::string) override {}
    void emit_to(std::string_view, std::string_view, std::string) override {}
};

// Turns of the main loop, seen by a timer that fires every 5 ms while the loop runs.
struct Ticks {
    Clock::time_point last = Clock::now();
    Clock::duration longest_gap{};
    int count = 0;

    static gboolean tick(gpointer data) {
        auto* self = static_cast<Ticks*>(data);
        const auto now = Clock::now();
        self->longest_gap = std::max(self->longest_gap, now - self->last);
        self->last = now;
        ++self->count;
        return G_SOURCE_CONTINUE;
    }
};

// Dispatches one call whose answer, like the bridge's, is delivered on the main loop and appended
// to `answers` as "command ok|err text".
void dispatch(AppHandle& app, const std::string& command, const std::string& args,
              std::vector<std::string>& answers) {
    Invocation invocation;
    invocation.window_label = "main";
    invocation.command = command;
    invocation.args_json = args;
    invocation.responder =
        std::make_shared<CommandResponder>(command, [&answers, command](bool ok, std::string text) {
            MainThread::post([&answers, line = command + (ok ? " ok " : " err ") + text] {
                answers.push_back(line);
            });
        });
    ASSERT_TRUE(dispatch_command(app, invocation));
}

TEST(SlowCommands, TheMainLoopKeepsTurningWhileTheCompanionNeverAnswers) {
    test::CompanionFolder folder;
    const auto companion =
        folder.script("hangs",
                      "read l; printf '%s\\n' '{\"id\":1,\"result\":\"available\"}'\n"
                      "read l; exec sleep 30");
    testing::TempDir dir("main-loop");
    ManagedState state;
    auto llm = LlmHelper::spawn(companion, 2s);
    ASSERT_TRUE(llm->attached());
    state.manage(llm);
    state.manage(std::make_shared<ConfigManager>(dir.path()));
    state.manage(std::make_shared<SessionLogger>(dir.path()));
    NoEvents events;
    CommandWorkers workers;
    AppHandle app{state, events, nullptr, &workers};
    MainThread::set_current();

    Ticks ticks;
    const guint timer = g_timeout_add(5, &Ticks::tick, &ticks);
    std::vector<std::string> answers;
    const auto start = Clock::now();
    dispatch(app, "classify_site_with_llm", R"({"domain":"a.com"})", answers);
    dispatch(app, "llm_is_available", "{}", answers);
    // Refused before it would run: answered at once, whatever runs on the lanes.
    dispatch(app, "suggest_intent", R"({"minutesBack":-1})", answers);
    // A dispatcher that waited would stand still for the companion's whole 2 s; the margin is for
    // a loaded machine.
    EXPECT_LT(Clock::now() - start, 1500ms) << "the dispatcher waited for the companion";
    while (answers.size() < 3 && Clock::now() - start < 10s) {
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(timer);

    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], "llm_is_available ok true");
    EXPECT_EQ(answers[1].rfind("suggest_intent err invalid args `minutesBack`", 0), 0u)
        << answers[1];
    // The companion's timeout shut the link; the call got its "no text" answer.
    EXPECT_EQ(answers[2], "classify_site_with_llm ok null");
    EXPECT_FALSE(llm->attached());
    EXPECT_GT(ticks.count, 20);
    EXPECT_LT(ticks.longest_gap, 1500ms) << "the main loop stood still";
}

}  // namespace
}  // namespace pondrik

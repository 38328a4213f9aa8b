// The dispatcher's handling of managed state that is not registered, without the driver.

#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/fake_windows.h"
#include "../support/temp_dir.h"
#include "config/config_manager.h"
#include "framework/managed_state.h"
#include "session_logger/session_logger.h"

namespace pondrik {
namespace {

class NoEvents : public EventSink {
public:
    void emit(std::string_view, std::string) override { ++count; }
    void emit_to(std::string_view, std::string_view, std::string) override { ++count; }
    int count = 0;
};

struct Answer {
    bool ok = false;
    std::string text;
};

// Dispatches one call and returns its answer; none when the call was left unanswered.
std::optional<Answer> call(ManagedState& state, NoEvents& events, const std::string& command,
                           const std::string& args, bool* handled = nullptr) {
    std::optional<Answer> answer;
    Invocation invocation;
    invocation.window_label = "main";
    invocation.command = command;
    invocation.args_json = args;
    invocation.responder =
        std::make_shared<CommandResponder>(command, [&answer](bool ok, std::string text) {
            answer = Answer{ok, std::move(text)};
        });
    AppHandle app{state, events, nullptr};
    const bool was_handled = dispatch_command(app, invocation);
    if (handled) {
        *handled = was_handled;
    }
    if (!was_handled) {
        // The framework rejects it; the dispatcher must not have answered.
        EXPECT_FALSE(invocation.responder->answered());
    }
    invocation.responder.reset();
    return was_handled ? answer : std::nullopt;
}

TEST(DispatcherState, TheFirstMissingStateNamesTheRejection) {
    testing::TempDir dir("dispatcher");
    NoEvents events;

    ManagedState none;
    auto answer = call(none, events, "get_sessions_for_date", R"({"date":"2026-03-09"})");
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->text, state_not_managed_error("logger", "get_sessions_for_date"));

    ManagedState logger_only;
    logger_only.manage(std::make_shared<SessionLogger>(dir.path()));
    answer = call(logger_only, events, "get_sessions_for_date", R"({"date":"2026-03-09"})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, state_not_managed_error("config", "get_sessions_for_date"));

    ManagedState config_only;
    config_only.manage(std::make_shared<ConfigManager>(dir.path()));
    // The state comes before the arguments, so an unreadable argument is not what is reported.
    answer = call(config_only, events, "get_sessions_for_date", R"({"date":5})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, state_not_managed_error("logger", "get_sessions_for_date"));
}

TEST(DispatcherState, PausingWithoutItsStateChangesNothing) {
    testing::TempDir dir("dispatcher");
    NoEvents events;
    ManagedState none;
    for (const char* command : {"get_pause_state", "get_config", "get_current_state",
                                "record_break_end", "clear_session_logs"}) {
        SCOPED_TRACE(command);
        auto answer = call(none, events, command, "{}");
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->ok);
        EXPECT_NE(answer->text.find(command), std::string::npos) << answer->text;
    }
    // pause_tracking takes only the application; the helpers find nothing to pause and emit
    // nothing, but the call is still answered.
    auto answer = call(none, events, "pause_tracking", "{}");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok);
    EXPECT_EQ(events.count, 0);
}

TEST(DispatcherNames, EveryNameIsDistinctAndWithinTheNameLengths) {
    const auto names = command_names();
    // The pages' whole vocabulary, in the order of registration.
    const std::vector<std::string_view> expected = {
        "get_current_state",
        "enable_permission_prompts",
        "start_drag",
        "get_config",
        "set_config",
        "reset_activities_to_defaults",
        "trigger_permission_prompt",
        "open_system_settings",
        "open_automation_settings",
        "get_permission_status",
        "record_pomodoro",
        "record_break_start",
        "record_break_end",
        "get_todays_pomodoro_count",
        "pause_tracking",
        "resume_tracking",
        "get_pause_state",
        "get_sessions_for_date",
        "clear_session_logs",
        "get_insights_for_date",
        "get_distraction_summary",
        "get_goal_snapshot",
        "suggest_goal_targets",
        "get_goal_moment_state",
        "mark_goal_moment",
        "set_goal_nudge_state",
        "goal_focus_streak",
        "narrate_insights_for_date",
        "summarize_takeaway",
        "classify_site_with_llm",
        "classify_app_with_llm",
        "llm_is_available",
        "record_reflection",
        "record_intent",
        "suggest_intent",
        "get_app_names",
        "get_recent_apps",
        "share_chart_image",
    };
    EXPECT_EQ(names, expected);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_GE(names[i].size(), 10u) << names[i];
        EXPECT_LE(names[i].size(), 28u) << names[i];
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            EXPECT_NE(names[i], names[j]);
        }
    }
    ManagedState none;
    NoEvents events;
    bool handled = true;
    EXPECT_FALSE(call(none, events, "get_curren", "{}", &handled));
    EXPECT_FALSE(handled);
}

// Windows that know one label and record the drags asked of them.
using OneWindow = testing::FakeWindows;

TEST(DispatcherWindow, DragsTheCallingWindowAndReportsWhatStopsIt) {
    ManagedState none;
    NoEvents events;
    OneWindow windows;
    AppHandle app{none, events, &windows};
    auto drag = [&](const std::string& label) {
        std::optional<Answer> answer;
        Invocation invocation{
            label, "start_drag", "{}",
            std::make_shared<CommandResponder>("start_drag", [&answer](bool ok, std::string text) {
                answer = Answer{ok, std::move(text)};
            })};
        EXPECT_TRUE(dispatch_command(app, invocation));
        return answer.value_or(Answer{false, "unanswered"});
    };

    Answer answer = drag("main");
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, "null");
    windows.drag_error = "no pointer grab";
    answer = drag("main");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, "no pointer grab");
    // A page without a window of its own cannot be dragged; nothing is asked of the windows.
    answer = drag("ui-gone");
    EXPECT_EQ(answer.text, window_not_found_error("ui-gone"));
    EXPECT_EQ(windows.dragged, (std::vector<std::string>{"main", "main"}));
}

}  // namespace
}  // namespace pondrik

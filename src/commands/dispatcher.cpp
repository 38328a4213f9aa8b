#include "commands/dispatcher.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "activity/activity_monitor.h"
#include "commands/analytics.h"
#include "commands/app_names.h"
#include "commands/command_call.h"
#include "commands/day_records.h"
#include "commands/llm_commands.h"
#include "commands/pause.h"
#include "commands/permission_commands.h"
#include "commands/state_commands.h"
#include "config/config_manager.h"
#include "llm/llm_helper.h"
#include "pause_state/pause_state.h"
#include "session_logger/session_logger.h"
#include "share/share_sheet.h"

namespace pondrik {
namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i64 = std::int64_t;

struct CommandEntry {
    std::string_view name;
    void (*run)(CommandCall& call);
    Lane lane = Lane::caller;
};

constexpr Lane kLlm = Lane::language_model;
constexpr Lane kFiles = Lane::files;

// Each entry lists the command's parameters in the order they are obtained. Commands that wait
// for the companion, read or write day files or write a picture run on a worker lane, so that the
// main loop never waits for them (nor for the day files' lock that a long read holds); the day
// files' commands share one lane, so their effects keep the order of the calls. The rest are quick
// and answer at once.
constexpr auto kCommands = std::to_array<CommandEntry>({
    {"get_current_state",
     [](CommandCall& c) { run_command(c, get_current_state, state<ActivityMonitor>("monitor")); }},
    {"enable_permission_prompts",
     [](CommandCall& c) {
         run_command(c, enable_permission_prompts, state<ActivityMonitor>("monitor"));
     }},
    {"start_drag", [](CommandCall& c) { run_command(c, start_drag, window()); }},
    {"get_config",
     [](CommandCall& c) { run_command(c, get_config, state<ConfigManager>("config")); }},
    {"set_config",
     [](CommandCall& c) {
         run_command(c, set_config, state<ConfigManager>("config"), arg<UserConfig>("newConfig"));
     }},
    {"reset_activities_to_defaults",
     [](CommandCall& c) {
         run_command(c, reset_activities_to_defaults, state<ConfigManager>("config"));
     }},
    {"trigger_permission_prompt",
     [](CommandCall& c) {
         run_command(c, trigger_permission_prompt, state<BrowserLink>("browser"),
                     arg<std::string>("pane"));
     }},
    {"open_system_settings",
     [](CommandCall& c) { run_command(c, open_system_settings, arg<std::string>("pane")); }},
    {"open_automation_settings",
     [](CommandCall& c) {
         run_command(c, open_automation_settings, state<BrowserLink>("browser"));
     }},
    {"get_permission_status",
     [](CommandCall& c) { run_command(c, get_permission_status, state<BrowserLink>("browser")); }},
    {"record_pomodoro",
     [](CommandCall& c) {
         run_command(c, record_pomodoro, state<SessionLogger>("logger"),
                     arg<std::string>("startTs"), arg<u64>("durationSecs"),
                     arg<AnimationState>("primaryState"), arg<u32>("pomodoroNumber"),
                     optional_arg<std::string>("focusMode"));
     },
     kFiles},
    {"record_break_start",
     [](CommandCall& c) {
         run_command(c, record_break_start, state<SessionLogger>("logger"),
                     arg<u32>("pomodoroNumber"), arg<AnimationState>("preBreakState"));
     },
     kFiles},
    {"record_break_end",
     [](CommandCall& c) {
         run_command(c, record_break_end, state<SessionLogger>("logger"),
                     arg<u32>("pomodoroNumber"), arg<u64>("durationSecs"));
     },
     kFiles},
    {"get_todays_pomodoro_count",
     [](CommandCall& c) {
         run_command(c, get_todays_pomodoro_count, state<SessionLogger>("logger"));
     },
     kFiles},
    {"pause_tracking",
     [](CommandCall& c) { run_command(c, pause_tracking, app(), optional_arg<i64>("untilSecs")); }},
    {"resume_tracking", [](CommandCall& c) { run_command(c, resume_tracking, app()); }},
    {"get_pause_state",
     [](CommandCall& c) { run_command(c, get_pause_state, state<PauseStateManager>("pause")); }},
    {"get_sessions_for_date",
     [](CommandCall& c) {
         run_command(c, get_sessions_for_date, state<SessionLogger>("logger"),
                     state<ConfigManager>("config"), arg<std::string>("date"));
     },
     kFiles},
    {"clear_session_logs",
     [](CommandCall& c) { run_command(c, clear_session_logs, state<SessionLogger>("logger")); },
     kFiles},
    {"get_insights_for_date",
     [](CommandCall& c) {
         run_command(c, get_insights_for_date, state<SessionLogger>("logger"),
                     state<ConfigManager>("config"), arg<std::string>("date"));
     },
     kFiles},
    {"get_distraction_summary",
     [](CommandCall& c) {
         run_command(c, get_distraction_summary, state<SessionLogger>("logger"),
                     state<ConfigManager>("config"), state<DistractionSummaryManager>("summary"));
     },
     kLlm},
    {"get_goal_snapshot",
     [](CommandCall& c) {
         run_command(c, get_goal_snapshot, state<SessionLogger>("logger"),
                     state<ConfigManager>("config"), arg<std::string>("date"));
     },
     kFiles},
    {"suggest_goal_targets",
     [](CommandCall& c) {
         run_command(c, suggest_goal_targets, state<SessionLogger>("logger"),
                     state<ConfigManager>("config"));
     },
     kFiles},
    {"get_goal_moment_state",
     [](CommandCall& c) {
         run_command(c, get_goal_moment_state, state<GoalStateManager>("state"));
     }},
    {"mark_goal_moment",
     [](CommandCall& c) {
         run_command(c, mark_goal_moment, state<GoalStateManager>("state"),
                     arg<std::string>("kind"), arg<std::string>("date"));
     }},
    {"set_goal_nudge_state",
     [](CommandCall& c) {
         run_command(c, set_goal_nudge_state, state<GoalStateManager>("state"),
                     arg<NudgeStateArgs>("args"));
     }},
    {"goal_focus_streak",
     [](CommandCall& c) {
         run_command(c, goal_focus_streak, state<SessionLogger>("logger"),
                     state<ConfigManager>("config"));
     },
     kFiles},
    {"narrate_insights_for_date",
     [](CommandCall& c) {
         run_command(c, narrate_insights_for_date, state<SessionLogger>("logger"),
                     state<ConfigManager>("config"), state<LlmHelper>("llm"),
                     arg<std::string>("date"));
     },
     kLlm},
    {"summarize_takeaway",
     [](CommandCall& c) {
         run_command(c, summarize_takeaway, state<SessionLogger>("logger"),
                     state<ConfigManager>("config"), state<LlmHelper>("llm"),
                     arg<TakeawayArgs>("args"));
     },
     kLlm},
    {"classify_site_with_llm",
     [](CommandCall& c) {
         run_command(c, classify_site_with_llm, state<LlmHelper>("llm"), arg<std::string>("domain"),
                     optional_arg<std::string>("title"));
     },
     kLlm},
    {"classify_app_with_llm",
     [](CommandCall& c) {
         run_command(c, classify_app_with_llm, state<LlmHelper>("llm"),
                     arg<std::string>("bundleId"), optional_arg<std::string>("title"));
     },
     kLlm},
    {"llm_is_available",
     [](CommandCall& c) { run_command(c, llm_is_available, state<LlmHelper>("llm")); }},
    {"record_reflection",
     [](CommandCall& c) {
         run_command(c, record_reflection, state<SessionLogger>("logger"),
                     arg<std::string>("pattern"), arg<std::string>("category"),
                     arg<u64>("durationSecs"), arg<std::string>("rating"));
     },
     kFiles},
    {"record_intent",
     [](CommandCall& c) {
         run_command(c, record_intent, state<SessionLogger>("logger"), arg<u32>("pomodoroNumber"),
                     arg<u64>("elapsedSecs"), arg<std::string>("text"),
                     arg<AnimationState>("primaryState"), optional_arg<IntentKind>("kind"));
     },
     kFiles},
    {"suggest_intent",
     [](CommandCall& c) {
         run_command(c, suggest_intent, state<SessionLogger>("logger"), state<LlmHelper>("llm"),
                     optional_arg<u32>("minutesBack"));
     },
     kLlm},
    {"get_app_names",
     [](CommandCall& c) {
         run_command(c, get_app_names, state<DesktopEntries>("apps"),
                     arg<std::vector<std::string>>("bundleIds"));
     },
     kFiles},
    {"get_recent_apps",
     [](CommandCall& c) {
         run_command(c, get_recent_apps, state<SessionLogger>("logger"),
                     state<DesktopEntries>("apps"));
     },
     kFiles},
    {"share_chart_image",
     [](CommandCall& c) {
         run_command(c, share_chart_image, app(), arg<std::string>("pngB64"),
                     arg<std::string>("fileName"));
     },
     kFiles},
});

}  // namespace

bool dispatch_command(AppHandle& app, Invocation& invocation) {
    for (const CommandEntry& entry : kCommands) {
        if (entry.name == invocation.command) {
            CommandCall call(app, invocation, entry.lane);
            entry.run(call);
            return true;
        }
    }
    return false;
}

std::vector<std::string_view> command_names() {
    std::vector<std::string_view> names;
    for (const CommandEntry& entry : kCommands) {
        names.push_back(entry.name);
    }
    return names;
}

}  // namespace pondrik

// The pages' commands, one request per line as the dispatcher driver reads them
// ({"cmd": NAME, "args": {...}}), run against a fresh data folder. Every call is answered once,
// every result is JSON, a name that is no command is left to the framework, and the configuration,
// pause and goal state held in memory are what a restart reads from the folder. Commands that open
// windows or settings, start programs or ask the display are left out.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "activity/activity_monitor.h"
#include "activity/desktop_entries.h"
#include "commands/dispatcher.h"
#include "commands/request_line.h"
#include "config/config_manager.h"
#include "distractions/summary.h"
#include "framework/app_handle.h"
#include "framework/event_sink.h"
#include "framework/invocation.h"
#include "framework/managed_state.h"
#include "fuzz_support.h"
#include "goals/goal_state.h"
#include "json/parse.h"
#include "json/record.h"
#include "json/writer.h"
#include "llm/llm_helper.h"
#include "pause_state/pause_state.h"
#include "session_logger/session_logger.h"
#include "share/share_sheet.h"

using namespace pondrik;

namespace {

class NoEvents : public EventSink {
public:
    void emit(std::string_view, std::string payload) override { check_payload(payload); }
    void emit_to(std::string_view, std::string_view, std::string payload) override {
        check_payload(payload);
    }

private:
    static void check_payload(const std::string& payload) {
        fuzz::check(static_cast<bool>(json::parse(payload)), "an event's payload is JSON", payload);
    }
};

const std::set<std::string, std::less<>> kLeftOut = {
    "start_drag",
    "trigger_permission_prompt",
    "open_system_settings",
    "open_automation_settings",
    "enable_permission_prompts",
    "get_permission_status",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::RunFolder folder;
    const auto data_dir = folder.path() / "data";

    ManagedState state;
    state.manage(std::make_shared<ActivityMonitor>());
    auto config = std::make_shared<ConfigManager>(data_dir);
    auto pause = std::make_shared<PauseStateManager>(data_dir);
    auto goals = std::make_shared<GoalStateManager>(data_dir);
    state.manage(config);
    state.manage(pause);
    state.manage(goals);
    state.manage(std::make_shared<SessionLogger>(data_dir));
    state.manage(std::make_shared<DistractionSummaryManager>(data_dir));
    state.manage(LlmHelper::detached());
    state.manage(std::make_shared<DesktopEntries>(std::vector<std::filesystem::path>{}));
    state.manage(std::make_shared<ShareSheet>(ShareSheet{nullptr, folder.path() / "share"}));
    NoEvents events;
    AppHandle app{state, events, nullptr};

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        Result<RequestLine> request = json::read_text<RequestLine>(line);
        if (!request || kLeftOut.contains(request->cmd)) {
            continue;
        }
        int answers = 0;
        bool ok = false;
        std::string answer;
        Invocation call;
        call.window_label = "main";
        call.command = request->cmd;
        call.args_json = request->args_json();
        call.responder = std::make_shared<CommandResponder>(
            call.command, [&](bool answered_ok, std::string answered) {
                ++answers;
                ok = answered_ok;
                answer = std::move(answered);
            });
        const bool known = dispatch_command(app, call);
        fuzz::check(known == call.responder->answered(),
                    "a command is answered before the dispatcher returns, a name that is none "
                    "is not",
                    request->cmd);
        call.responder.reset();
        if (!known) {
            continue;
        }
        fuzz::check(answers == 1, "a call is answered once", request->cmd);
        fuzz::check(!ok || static_cast<bool>(json::parse(answer)), "a result is JSON", answer);
    }

    ConfigManager config_again(data_dir);
    fuzz::check(config_again.get() == config->get(), "a restart reads the configuration held");
    PauseStateManager pause_again(data_dir);
    fuzz::check(pause_again.paused_until.load() == pause->paused_until.load(),
                "a restart reads the pause held");
    GoalStateManager goals_again(data_dir);
    fuzz::check(goals_again.get() == goals->get(), "a restart reads the goal state held");
    return 0;
}

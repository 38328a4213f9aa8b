// pondrik-dispatch: calls the pages' commands without a window, for tests and benchmarks.
//
// Reads one request per line from stdin, {"cmd": NAME, "args": {...}} ("args" may be left out),
// and writes one line per request to stdout: {"ok": RESULT} or {"err": TEXT}; every event emitted
// while a request runs is written before its answer as {"event": NAME, "payload": PAYLOAD}.
// The data directory is the program's ($XDG_DATA_HOME/com.brightfen.pondrik); the managed state is
// the one start-up registers. Empty lines are skipped. $PONDRIK_LLM names the companion program to
// attach (any absolute path, for tests); without it the language-model link stays detached.

#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "activity/activity_monitor.h"
#include "activity/desktop_entries.h"
#include "browser_link/browser_link.h"
#include "commands/dispatcher.h"
#include "commands/request_line.h"
#include "config/config_manager.h"
#include "data_dir.h"
#include "distractions/summary.h"
#include "framework/app_handle.h"
#include "framework/event_sink.h"
#include "framework/invocation.h"
#include "framework/managed_state.h"
#include "framework/resource_folder.h"
#include "goals/goal_state.h"
#include "json/record.h"
#include "json/writer.h"
#include "llm/llm_helper.h"
#include "pause_state/pause_state.h"
#include "session_logger/session_logger.h"

namespace pondrik {

namespace {

// One line at a time on stdout, whichever thread writes it.
class LineOut {
public:
    void write(const std::string& line) {
        std::lock_guard lock(mutex_);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

private:
    std::mutex mutex_;
};

class LineEvents : public EventSink {
public:
    explicit LineEvents(LineOut& out) : out_(out) {}

    void emit(std::string_view event, std::string payload_json) override {
        std::string line = "{\"event\":";
        json::append_quoted(line, event);
        line += ",\"payload\":" + payload_json + "}";
        out_.write(line);
    }
    // Only one page stands behind the driver, so every event reaches it.
    void emit_to(std::string_view, std::string_view event, std::string payload_json) override {
        emit(event, std::move(payload_json));
    }

private:
    LineOut& out_;
};

std::string error_line(const std::string& text) {
    std::string line = "{\"err\":";
    json::append_quoted(line, text);
    return line + "}";
}

void register_state(ManagedState& state, const std::filesystem::path& data_dir) {
    state.manage(std::make_shared<ActivityMonitor>());
    state.manage(std::make_shared<ConfigManager>(data_dir));
    state.manage(std::make_shared<SessionLogger>(data_dir));
    state.manage(std::make_shared<GoalStateManager>(data_dir));
    state.manage(std::make_shared<PauseStateManager>(data_dir));
    state.manage(std::make_shared<DistractionSummaryManager>(data_dir));
    state.manage(DesktopEntries::shared());
    // No extension reports to the driver: browser access reads as not granted.
    auto browser = std::make_shared<BrowserLink>();
    browser->setup_page = browser_setup_page(default_resource_dir());
    state.manage(browser);
    const char* companion = std::getenv("PONDRIK_LLM");
    state.manage(companion != nullptr && *companion != '\0' ? LlmHelper::spawn(companion)
                                                            : LlmHelper::detached());
}

int run() {
    std::optional<std::filesystem::path> data_dir = resolve_data_dir();
    if (!data_dir) {
        std::fputs("pondrik-dispatch: no data directory (set XDG_DATA_HOME or HOME)\n", stderr);
        return 1;
    }
    remove_stale_temporary_files_of_data_dir(*data_dir);
    LineOut out;
    LineEvents events(out);
    ManagedState state;
    register_state(state, *data_dir);
    // Slow commands run on worker lanes as in the program; the driver still answers one request
    // before it reads the next.
    CommandWorkers workers;
    AppHandle app{state, events, nullptr, &workers};

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        Result<RequestLine> request = json::read_text<RequestLine>(line);
        if (!request) {
            out.write(error_line("invalid request line: " + request.error()));
            continue;
        }
        Invocation call;
        call.window_label = "main";
        call.command = request->cmd;
        call.args_json = request->args_json();
        auto answered = std::make_shared<std::promise<void>>();
        std::future<void> done = answered->get_future();
        call.responder = std::make_shared<CommandResponder>(
            call.command, [&out, answered](bool ok, std::string text) {
                out.write(ok ? "{\"ok\":" + text + "}" : error_line(text));
                answered->set_value();
            });
        if (!dispatch_command(app, call)) {
            call.responder->reject(command_not_found_error(call.command));
        }
        call.responder.reset();
        done.wait();
    }
    return 0;
}

}  // namespace

}  // namespace pondrik

int main() {
    return pondrik::run();
}

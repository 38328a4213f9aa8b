#include "shell/startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include "activity/monitor_loop.h"
#include "activity/now_playing.h"
#include "activity/x11_desktop.h"
#include "browser_link/browser_link.h"
#include "browser_link/host_manifests.h"
#include "browser_link/reported_tab_runner.h"
#include "commands/day_records.h"
#include "config/config_manager.h"
#include "data_dir.h"
#include "distractions/summary.h"
#include "framework/process_control.h"
#include "goals/goal_state.h"
#include "llm/llm_helper.h"
#include "llm/model_watch.h"
#include "pause_state/pause_state.h"
#include "permissions/permission_prompter.h"
#include "retention/retention.h"
#include "session_logger/session_logger.h"
#include "shell/app_menus.h"
#include "shell/update_app.h"
#include "shell/window_placement.h"
#include "update/update_check.h"

namespace pondrik {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

// The path that makes the language-model link find no program, so that it stays detached.
constexpr const char* kNoCompanion = "/nonexistent";
constexpr const char* kCompanionName = "pondrik-llm";

// A look costs the companion one request to a server on this computer.
constexpr std::chrono::milliseconds kModelLookEvery{30'000};
constexpr std::chrono::milliseconds kModelLookGap{5'000};

struct ContextJob {
    const std::function<AppContext()>* build;
    std::optional<AppContext> context;
};

void* build_context(void* data) {
    auto* job = static_cast<ContextJob*>(data);
    try {
        job->context = (*job->build)();
    } catch (const std::exception& e) {
        stop_startup(std::string("the generated context panicked during creation: ") + e.what());
    } catch (...) {
        stop_startup("the generated context panicked during creation");
    }
    return nullptr;
}

}  // namespace

void stop_startup(const std::string& message) {
    std::string line = message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::_Exit(101);
}

AppContext build_context_on_own_thread(const std::function<AppContext()>& build) {
    ContextJob job{&build, std::nullopt};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStack);
    pthread_t thread;
    int error = pthread_create(&thread, &attr, build_context, &job);
    pthread_attr_destroy(&attr);
    if (error != 0) {
        stop_startup(std::string("unable to create thread with 8MiB stack: ") +
                     std::strerror(error));
    }
    pthread_join(thread, nullptr);
    return std::move(*job.context);
}

void spawn_detached_thread(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error& e) {
        stop_startup(std::string("failed to spawn thread: ") + e.what());
    }
}

std::filesystem::path companion_path(bool llm_enabled, const std::filesystem::path& resource_dir) {
    if (!llm_enabled) {
        return kNoCompanion;
    }
    return resource_dir.empty() ? std::filesystem::path(kCompanionName)
                                : resource_dir / kCompanionName;
}

ErrorText setup_app(ShellApp& app, std::shared_ptr<ActivityMonitor> monitor) {
    std::optional<std::filesystem::path> data_dir = resolve_data_dir();
    if (!data_dir) {
        stop_startup(
            "failed to get app data dir: neither XDG_DATA_HOME nor HOME is an absolute path");
    }
    remove_stale_temporary_files_of_data_dir(*data_dir);
    auto config = std::make_shared<ConfigManager>(*data_dir);
    app.state.manage(config);
    app.state.manage(std::make_shared<GoalStateManager>(*data_dir));
    auto logger = std::make_shared<SessionLogger>(*data_dir);
    app.state.manage(logger);
    close_open_break(*logger, OpenBreakEnd::last_record);
    auto pause = std::make_shared<PauseStateManager>(*data_dir);
    app.state.manage(pause);

    spawn_detached_thread([config, logger] { retention_loop(config, logger); });

    // Read once: a later change of llm_enabled takes effect at the next start.
    const bool llm_enabled = config->get().llm_enabled;
    if (!llm_enabled) {
        std::fputs("[llm] disabled in user config\n", stderr);
        std::fflush(stderr);
    }
    // Waits for the companion's availability answer (up to 20 s) before anything else appears.
    std::shared_ptr<LlmHelper> llm =
        LlmHelper::spawn(companion_path(llm_enabled, app.resource_dir));
    app.state.manage(llm);
    // A model server may start after the program (both at login) or stop while it runs: the link
    // follows it, and the pages hear each change.
    EventSink* events = &app.events;
    app.state.manage(
        std::make_shared<ModelWatch>(llm, kModelLookEvery, kModelLookGap, [events](bool available) {
            events->emit("llm-availability", available ? "true" : "false");
        }));

    auto summary = std::make_shared<DistractionSummaryManager>(*data_dir);
    app.state.manage(summary);
    spawn_detached_thread([summary, logger, config, llm] {
        distraction_summary_loop(summary, logger, config, distraction_narrator(llm));
    });

    if (auto error = install_menus(app)) {
        return error;
    }

    if (app.windows.exists(kPetWindow)) {
        position_window_bottom_right(app.windows, kPetWindow);
        configure_fullscreen_overlay(app.windows, kPetWindow);
    }

    // Browsers tell their front tab through our extension; the monitor asks its reports.
    auto browser = std::make_shared<BrowserLink>();
    browser->setup_page = browser_setup_page(app.resource_dir);
    app.state.manage(browser);
    if (const std::vector<std::string> command_line = own_command_line(); !command_line.empty()) {
        browser->host_program =
            std::filesystem::path(command_line[0]).parent_path() / kBrowserHostProgram;
    }
    start_browser_link(*browser);

    // One reading of the desktop's applications serves the sampling thread and the pages.
    std::shared_ptr<DesktopEntries> applications = DesktopEntries::shared();
    app.state.manage(applications);
    auto desktop = std::make_shared<X11Desktop>(nullptr, applications);
    MonitorSources sources{desktop,
                           desktop,
                           std::make_shared<ReportedTabRunner>(browser->reports),
                           desktop,
                           std::make_shared<MprisMusicSource>(),
                           std::make_shared<DialogPermissionPrompter>(
                               borrowed(app.dialogs), borrowed(app.opener), borrowed(app.process),
                               /*browser_addresses_available=*/true),
                           std::make_shared<SystemMonitorClock>()};
    try {
        start_activity_monitor(std::move(monitor),
                               MonitorServices{borrowed(app.events), config, logger, pause},
                               std::move(sources));
    } catch (const std::system_error& e) {
        stop_startup(std::string("failed to spawn thread: ") + e.what());
    }

    start_update_check(make_update_app(app), /*manual=*/false);
    return std::nullopt;
}

}  // namespace pondrik

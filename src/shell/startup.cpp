#include "shell/startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include "config/config_manager.h"
#include "data_dir.h"
#include "pause_state/pause_state.h"
#include "retention/retention.h"
#include "session_logger/session_logger.h"
#include "shell/menus.h"
#include "shell/window_placement.h"

namespace pondrik {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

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

ErrorText setup_app(ShellApp& app, std::shared_ptr<ActivityMonitor> monitor) {
    std::optional<std::filesystem::path> data_dir = resolve_data_dir();
    if (!data_dir) {
        stop_startup(
            "failed to get app data dir: neither XDG_DATA_HOME nor HOME is an absolute path");
    }
    auto config = std::make_shared<ConfigManager>(*data_dir);
    app.state.manage(config);
    auto logger = std::make_shared<SessionLogger>(*data_dir);
    app.state.manage(logger);
    auto pause = std::make_shared<PauseStateManager>(*data_dir);
    app.state.manage(pause);

    spawn_detached_thread([config, logger] { retention_loop(config, logger); });

    // The language-model link and the distraction summary take their places here.

    if (auto error = install_menus(app)) {
        return error;
    }

    if (app.windows.exists(kPetWindow)) {
        position_window_bottom_right(app.windows, kPetWindow);
        configure_fullscreen_overlay(app.windows, kPetWindow);
    }

    // The activity monitor starts here, then the start-up update check.
    (void)monitor;
    return std::nullopt;
}

}  // namespace pondrik

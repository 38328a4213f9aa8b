// CPU time of the activity monitor thread: runs the sampling loop with the real X11 sources for a
// given time (60 s by default) and prints the thread's CPU time and its share of one core.
// Run it on a display with a window in front (monitor_bench.sh does that under Xvfb).

#include <pthread.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "../../tests/support/monitor_fakes.h"
#include "activity/monitor_loop.h"
#include "activity/now_playing.h"
#include "activity/x11_desktop.h"
#include "config/config_manager.h"
#include "pause_state/pause_state.h"
#include "session_logger/session_logger.h"

namespace {

using namespace pondrik;

double thread_cpu_secs(pthread_t thread) {
    clockid_t clock;
    timespec ts{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &ts) != 0) {
        return -1;
    }
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("pondrik-monitor-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    auto desktop = std::make_shared<X11Desktop>();
    ActivityMonitorLoop loop(
        std::make_shared<ActivityMonitor>(),
        MonitorServices{std::make_shared<testing::RecordingSink>(),
                        std::make_shared<ConfigManager>(dir), std::make_shared<SessionLogger>(dir),
                        std::make_shared<PauseStateManager>(dir)},
        // The prompts run once per run on threads of their own: no part of the steady cost.
        MonitorSources{desktop, desktop, nullptr, desktop, std::make_shared<MprisMusicSource>(),
                       std::make_shared<testing::FakePrompter>(),
                       std::make_shared<SystemMonitorClock>()});

    std::thread monitor([&loop] { loop.run(); });
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = thread_cpu_secs(monitor.native_handle());
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("monitor thread over %.1f s of sampling (one pass every 2 s):\n", wall);
    std::printf("  CPU time      %.3f ms\n", cpu * 1e3);
    std::printf("  share of core %.4f %%  (target: at most 0.5 %%)\n", cpu / wall * 100);
    std::fflush(stdout);
    std::filesystem::remove_all(dir);
    // The loop never returns; end the process under it.
    std::_Exit(0);
}

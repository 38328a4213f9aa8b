// The monitor with the real X11 sources on the display the test runs on: a focused xterm, known
// by its desktop entry's id, which the built-in groups place among the terminals, must show up in
// the day log as coding.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "../../support/monitor_fakes.h"
#include "../../support/temp_dir.h"
#include "activity/monitor_loop.h"
#include "activity/now_playing.h"
#include "activity/x11_desktop.h"
#include "config/config_manager.h"
#include "pause_state/pause_state.h"
#include "session_logger/session_logger.h"
#include "time/local_time.h"

extern char** environ;

namespace pondrik {
namespace {

using namespace std::chrono_literals;

TEST(ActivityMonitorX11, FocusedTerminalIsLoggedAsCodingWithinThreeSeconds) {
    ::setenv("LC_ALL", "C.UTF-8", 1);
    testing::TempDir dir("monitor-x11");
    auto logger = std::make_shared<SessionLogger>(dir.path());
    const std::filesystem::path entries =
        std::filesystem::path(PONDRIK_FIXTURES_DIR) / "desktop_entries";
    auto desktop = std::make_shared<X11Desktop>(
        nullptr, std::make_shared<DesktopEntries>(std::vector<std::filesystem::path>{
                     entries / "user/applications", entries / "system/applications"}));
    start_activity_monitor(
        std::make_shared<ActivityMonitor>(),
        MonitorServices{std::make_shared<testing::RecordingSink>(),
                        std::make_shared<ConfigManager>(dir.path()), logger,
                        std::make_shared<PauseStateManager>(dir.path())},
        MonitorSources{desktop, desktop, nullptr, desktop, std::make_shared<MprisMusicSource>(),
                       std::make_shared<testing::FakePrompter>(),
                       std::make_shared<SystemMonitorClock>()});

    char program[] = "xterm";
    char title_flag[] = "-T";
    char title[] = "build";
    char* argv[] = {program, title_flag, title, nullptr};
    pid_t xterm = -1;
    ASSERT_EQ(posix_spawnp(&xterm, "xterm", nullptr, nullptr, argv, environ), 0);
    // Ends the terminal on every way out of the test, a failed assertion included.
    const std::unique_ptr<pid_t, void (*)(pid_t*)> terminal(&xterm, [](pid_t* pid) {
        ::kill(*pid, SIGKILL);
        ::waitpid(*pid, nullptr, 0);
    });

    // Wait for the terminal to be in front, on a connection of our own.
    X11Desktop watcher(nullptr, std::make_shared<DesktopEntries>(std::vector<std::filesystem::path>{
                                    entries / "user/applications"}));
    const auto give_up = std::chrono::steady_clock::now() + 15s;
    bool in_front = false;
    while (!in_front && std::chrono::steady_clock::now() < give_up) {
        const auto front = watcher.front_window();
        in_front = front && front->app_id == "debian-xterm";
        if (!in_front) {
            std::this_thread::sleep_for(20ms);
        }
    }
    ASSERT_TRUE(in_front);

    const auto deadline = std::chrono::steady_clock::now() + 3s;
    bool logged = false;
    while (!logged && std::chrono::steady_clock::now() < deadline) {
        for (const SessionRecord& r : logger->read_records_for_date(today_local_date())) {
            const auto* a = r.get_if<SessionRecord::Activity>();
            logged = logged || (a && a->state == AnimationState::Coding &&
                                a->bundle_id == "debian-xterm" && a->window_title == "build");
        }
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace pondrik

// The monitor thread never ends; leave without running destructors under its feet.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(result);
}

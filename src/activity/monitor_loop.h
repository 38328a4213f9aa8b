#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include "activity/activity_monitor.h"
#include "activity/frontmost.h"
#include "activity/sources.h"
#include "time/clock.h"

namespace pondrik {

class ConfigManager;
class EventSink;
class PauseStateManager;
class SessionLogger;
struct UserConfig;

// The two clocks of a sampling pass: the wall clock for the pause deadline and the records'
// timestamps, the monotonic one for the hold, the record interval and the browser-address reuse.
class MonitorClock {
public:
    virtual ~MonitorClock() = default;
    virtual Instant now() = 0;
    virtual std::chrono::steady_clock::time_point monotonic() = 0;
};

class SystemMonitorClock : public MonitorClock {
public:
    Instant now() override { return now_instant(); }
    std::chrono::steady_clock::time_point monotonic() override {
        return std::chrono::steady_clock::now();
    }
};

// The permission probe and dialogs the monitor starts. Each call returns at once: the work runs
// on a thread of its own that touches nothing of the monitor.
class PermissionPrompter {
public:
    virtual ~PermissionPrompter() = default;
    // Starts the probe whether the user refused scripting of a music player. The future must not
    // block in its destructor (a promise kept by a detached thread, not std::async), because the
    // monitor stops waiting for it after a while.
    virtual std::future<bool> start_music_probe() = 0;
    virtual void prompt_music_automation() = 0;
    virtual void prompt_accessibility() = 0;
    virtual void prompt_restart_after_accessibility() = 0;
    virtual void notify_firefox_unsupported() = 0;
};

// The long-lived objects a pass reads and reports to.
struct MonitorServices {
    std::shared_ptr<EventSink> events;
    std::shared_ptr<ConfigManager> config;
    std::shared_ptr<SessionLogger> logger;
    std::shared_ptr<PauseStateManager> pause;
};

// What a pass observes the desktop through. `browser` may be null (no address is then read).
struct MonitorSources {
    std::shared_ptr<FrontWindowReader> windows;
    std::shared_ptr<WindowTitleReader> titles;
    std::shared_ptr<BrowserAddressRunner> browser;
    std::shared_ptr<IdleSource> idle;
    std::shared_ptr<MusicSource> music;
    std::shared_ptr<PermissionPrompter> prompts;
    std::shared_ptr<MonitorClock> clock;
};

inline constexpr std::chrono::seconds kMonitorInterval{2};
inline constexpr std::chrono::seconds kMusicProbeWait{2};

// The sampling passes of one ActivityMonitor. Meant for one thread: the monitor thread, or a test
// that calls monitor_tick() directly to drive passes without sleeping.
class ActivityMonitorLoop {
public:
    ActivityMonitorLoop(std::shared_ptr<ActivityMonitor> monitor, MonitorServices services,
                        MonitorSources sources,
                        std::chrono::milliseconds music_probe_wait = kMusicProbeWait);

    // One pass: ends a timed pause that ran out, observes the desktop, chooses the pet's state,
    // raises the classification, overuse and awareness events, keeps the day log's activity
    // records and reports a change of state. Never throws.
    void monitor_tick();

    // Passes forever, each followed by kMonitorInterval of sleep.
    [[noreturn]] void run();

private:
    struct Observation;

    bool pass_pause(std::int64_t now_secs, const Instant& wall);
    void run_permission_steps(const std::optional<FrontmostApp>& front);
    AnimationState hold_on_new_tab(AnimationState computed, const Observation& seen,
                                   std::chrono::steady_clock::time_point now);
    void offer_site_classification(const Observation& seen, const UserConfig& config);
    void report_overuse(const Observation& seen, const UserConfig& config);
    void track_awareness(const Observation& seen, const UserConfig& config);
    void log_and_report(AnimationState state, const Observation& seen, bool music,
                        const Instant& wall, std::chrono::steady_clock::time_point now);
    void tick();

    std::shared_ptr<ActivityMonitor> monitor_;
    MonitorServices services_;
    MonitorSources sources_;
    std::chrono::milliseconds music_probe_wait_;
    FrontmostAppReader reader_;
};

// Starts the monitor thread (detached, never stopped) and returns at once.
void start_activity_monitor(std::shared_ptr<ActivityMonitor> monitor, MonitorServices services,
                            MonitorSources sources);

}  // namespace pondrik

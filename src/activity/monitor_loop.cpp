#include "activity/monitor_loop.h"

#include <cstdio>
#include <exception>
#include <thread>
#include <utility>

#include "activity/categorize.h"
#include "config/config_manager.h"
#include "framework/event_sink.h"
#include "json/writer.h"
#include "pause_state/pause_state.h"
#include "session_logger/session_logger.h"
#include "text/lower.h"
#include "time/local_time.h"
#include "time/rfc3339.h"

namespace pondrik {
namespace {

using Monotonic = std::chrono::steady_clock::time_point;

constexpr std::chrono::seconds kNewTabHold{15};
constexpr std::chrono::seconds kActivityRecordInterval{60};
constexpr std::uint32_t kClassifyAfterPasses = 90;
constexpr std::uint64_t kAwarenessStepSecs = 2;
// The Accessibility dialog comes with the fifth failed check.
constexpr std::uint32_t kAxFailuresBeforePrompt = 4;

void say(const char* line) {
    std::fputs(line, stderr);
    std::fputc('\n', stderr);
}

std::string timestamp(const Instant& wall) {
    if (auto text = format_rfc3339_local(wall)) {
        return std::move(*text);
    }
    return now_rfc3339_local();
}

bool contains(const std::optional<std::string>& text, const std::string& pattern) {
    return text && text->find(pattern) != std::string::npos;
}

bool is_inactive(AnimationState state) {
    return state == AnimationState::Idle || state == AnimationState::Music ||
           state == AnimationState::IdleMusic || state == AnimationState::Sleeping;
}

std::string object_payload(std::string_view key, std::string_view text) {
    json::Writer w;
    w.begin_object();
    w.key(key);
    w.string(text);
    w.end_object();
    return std::move(w).take();
}

}  // namespace

// One observation with the lower-cased forms that the pattern matches compare against.
struct ActivityMonitorLoop::Observation {
    std::optional<FrontmostApp> front;
    std::optional<std::string> bundle_id;
    std::optional<std::string> window_title;
    std::optional<std::string> browser_url;
    std::optional<std::string> lower_bundle_id;
    std::optional<std::string> lower_title;
    std::optional<std::string> lower_url;

    explicit Observation(std::optional<FrontmostApp> app) : front(std::move(app)) {
        if (!front) {
            return;
        }
        bundle_id = front->bundle_id;
        window_title = front->window_title;
        browser_url = front->browser_url;
        lower_bundle_id = to_lower(front->bundle_id);
        if (window_title) {
            lower_title = to_lower(*window_title);
        }
        if (browser_url) {
            lower_url = to_lower(*browser_url);
        }
    }
};

ActivityMonitorLoop::ActivityMonitorLoop(std::shared_ptr<ActivityMonitor> monitor,
                                         MonitorServices services, MonitorSources sources,
                                         std::chrono::milliseconds music_probe_wait)
    : monitor_(std::move(monitor)),
      services_(std::move(services)),
      sources_(std::move(sources)),
      music_probe_wait_(music_probe_wait),
      reader_(*sources_.windows, *sources_.titles, sources_.browser.get(),
              [clock = sources_.clock] { return clock->monotonic(); }) {}

void ActivityMonitorLoop::monitor_tick() {
    // An exception must not end the thread: the next pass may well succeed.
    try {
        tick();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[pondrik] activity monitor pass failed: %s\n", e.what());
    } catch (...) {
        say("[pondrik] activity monitor pass failed");
    }
}

void ActivityMonitorLoop::run() {
    for (;;) {
        monitor_tick();
        std::this_thread::sleep_for(kMonitorInterval);
    }
}

void ActivityMonitorLoop::tick() {
    // The pass's records carry the zone the user is in now.
    follow_system_time_zone();
    const Instant wall = sources_.clock->now();
    const std::int64_t now_secs = wall.secs < 0 ? 0 : wall.secs;
    if (!pass_pause(now_secs, wall)) {
        return;
    }

    Observation seen(reader_.get_frontmost_app());
    const UserConfig config = services_.config->get();
    const std::uint64_t idle_secs = sources_.idle->idle_seconds();
    if (seen.front && is_transparent_app(seen.front->bundle_id, config)) {
        // Looked past as if not there: the pet keeps its state and no counter starts over. A user
        // who walked away from such a window (Preferences left open) still falls asleep, so only
        // its application is left out of the pass then.
        if (!is_asleep(idle_secs)) {
            return;
        }
        seen = Observation(std::nullopt);
    }
    const bool music = sources_.music->is_music_playing();
    run_permission_steps(seen.front);

    const AnimationState computed = determine_state(seen.bundle_id, seen.window_title,
                                                    seen.browser_url, music, idle_secs, config);
    const Monotonic now = sources_.clock->monotonic();
    const AnimationState state = hold_on_new_tab(computed, seen, now);
    offer_site_classification(seen, config);
    report_overuse(seen, config);
    track_awareness(seen, config);

    log_and_report(state, seen, music, wall, now);
}

// Answers whether the pass goes on. A timed pause whose deadline has passed is ended here; the
// pause manager swaps the deadline for 0 only if it is still the one read, so a pause or resume
// made by a command at the same moment stays in force.
bool ActivityMonitorLoop::pass_pause(std::int64_t now_secs, const Instant& wall) {
    auto& pause = *services_.pause;
    const auto still_paused = [now_secs](std::int64_t deadline) {
        return deadline == kPausedUntilResumed || deadline > now_secs;
    };
    const std::int64_t deadline = pause.paused_until.load();
    if (deadline == 0) {
        return true;
    }
    if (still_paused(deadline)) {
        return false;
    }
    if (!pause.end_if_expired(now_secs)) {
        const std::int64_t again = pause.paused_until.load();
        return again == 0 || !still_paused(again);
    }
    services_.logger->append(SessionRecord{SessionRecord::PauseEnd{timestamp(wall)}});
    services_.events->emit("tracking-resumed", "{}");
    std::lock_guard lock(monitor_->last_log_at_mutex_);
    monitor_->last_log_at_.reset();
    return true;
}

void ActivityMonitorLoop::run_permission_steps(const std::optional<FrontmostApp>& front) {
    ActivityMonitor& m = *monitor_;
    PermissionPrompter& prompts = *sources_.prompts;

    // Once per run; an answer later than the wait is never looked at again.
    if (!m.music_perm_checked_.load()) {
        m.music_perm_checked_.store(true);
        std::future<bool> answer = prompts.start_music_probe();
        bool refused = false;
        if (answer.valid() && answer.wait_for(music_probe_wait_) == std::future_status::ready) {
            try {
                refused = answer.get();
            } catch (...) {
                refused = false;  // the probe died without answering
            }
        }
        if (refused) {
            say("[pondrik] Music app automation permission denied — prompting user");
            prompts.prompt_music_automation();
        }
    }

    if (m.prompts_enabled.load() && !m.ax_resolved_.load()) {
        if (sources_.titles->titles_trusted()) {
            m.ax_resolved_.store(true);
        } else if (m.ax_fail_count_.fetch_add(1) >= kAxFailuresBeforePrompt) {
            m.ax_resolved_.store(true);
            m.ax_prompted_.store(true);
            say("[pondrik] Accessibility permission missing — prompting user");
            prompts.prompt_accessibility();
        }
    }

    if (m.ax_prompted_.load() && !m.restart_offered_.load() && sources_.titles->titles_trusted()) {
        m.restart_offered_.store(true);
        say("[pondrik] Accessibility granted — offering to restart");
        prompts.prompt_restart_after_accessibility();
    }

    if (!m.firefox_notice_shown_.load() && front &&
        front->bundle_id.find("org.mozilla.firefox") != std::string::npos) {
        m.firefox_notice_shown_.store(true);
        prompts.notify_firefox_unsupported();
    }
}

// A browser's new-tab page says little about the work: for a short while the pet keeps what it
// was doing, unless it was doing nothing.
AnimationState ActivityMonitorLoop::hold_on_new_tab(AnimationState computed,
                                                    const Observation& seen, Monotonic now) {
    const bool on_new_tab = seen.browser_url && is_new_tab_url(*seen.browser_url);
    const AnimationState current = monitor_->current_state();
    std::lock_guard lock(monitor_->new_tab_since_mutex_);
    if (!on_new_tab || is_inactive(current)) {
        monitor_->new_tab_since_.reset();
        return computed;
    }
    const Monotonic start = monitor_->new_tab_since_.value_or(now);
    monitor_->new_tab_since_ = start;
    return std::chrono::duration_cast<std::chrono::seconds>(now - start) < kNewTabHold ? current
                                                                                       : computed;
}

void ActivityMonitorLoop::offer_site_classification(const Observation& seen,
                                                    const UserConfig& config) {
    ActivityMonitor& m = *monitor_;
    std::optional<std::string> domain;
    if (seen.front && seen.browser_url &&
        categorize_app(seen.front->bundle_id, seen.window_title, seen.browser_url, config) ==
            AppCategory::Browsing) {
        domain = extract_domain(*seen.browser_url);
    }
    bool due = false;
    {
        std::lock_guard lock(m.pending_site_mutex_);
        if (!domain) {
            m.pending_site_.reset();
            return;
        }
        if (m.pending_site_ && m.pending_site_->domain == *domain) {
            due = ++m.pending_site_->count >= kClassifyAfterPasses;
        } else {
            m.pending_site_ = ActivityMonitor::PendingSite{*domain, 1};
        }
    }
    if (!due) {
        return;
    }
    std::lock_guard asked(m.classify_asked_mutex_);
    if (m.classify_asked_.insert(*domain).second) {
        services_.events->emit("classify-site", object_payload("domain", *domain));
    }
    std::lock_guard pending(m.pending_site_mutex_);
    m.pending_site_.reset();
}

void ActivityMonitorLoop::report_overuse(const Observation& seen, const UserConfig& config) {
    bool active = false;
    if (config.overuse_target && seen.front) {
        const std::string target = to_lower(*config.overuse_target);
        active = contains(seen.lower_bundle_id, target) || contains(seen.lower_url, target);
    }
    ActivityMonitor& m = *monitor_;
    std::lock_guard lock(m.overuse_active_mutex_);
    if (active == m.overuse_active_) {
        return;
    }
    m.overuse_active_ = active;
    services_.events->emit("overuse-target-active",
                           active ? R"({"active":true})" : R"({"active":false})");
}

void ActivityMonitorLoop::track_awareness(const Observation& seen, const UserConfig& config) {
    ActivityMonitor& m = *monitor_;
    std::lock_guard dwell_lock(m.dwell_secs_mutex_);
    std::unique_lock nudged_lock(m.nudged_mutex_);
    std::erase_if(m.nudged_, [&](const std::string& pattern) {
        for (const AwarenessTarget& target : config.awareness_targets) {
            if (target.pattern == pattern) {
                return false;
            }
        }
        return true;
    });
    for (const AwarenessTarget& target : config.awareness_targets) {
        const std::string pattern = to_lower(target.pattern);
        const bool match = seen.front && (contains(seen.lower_bundle_id, pattern) ||
                                          contains(seen.lower_url, pattern) ||
                                          contains(seen.lower_title, pattern));
        if (!match) {
            m.dwell_secs_.erase(target.pattern);
            continue;
        }
        std::uint64_t& dwell = m.dwell_secs_[target.pattern];
        dwell += kAwarenessStepSecs;
        if (dwell < target.threshold_secs || m.nudged_.contains(target.pattern)) {
            continue;
        }
        m.nudged_.insert(target.pattern);
        nudged_lock.unlock();
        json::Writer w;
        w.begin_object();
        w.key("label");
        w.string(target.label ? *target.label : target.pattern);
        w.key("duration_mins");
        w.number(dwell / 60);
        w.key("pattern");
        w.string(target.pattern);
        w.end_object();
        services_.events->emit("awareness-nudge", std::move(w).take());
        // One nudge per pass: the targets after it wait for the next pass.
        break;
    }
}

void ActivityMonitorLoop::log_and_report(AnimationState state, const Observation& seen, bool music,
                                         const Instant& wall, Monotonic now) {
    ActivityMonitor& m = *monitor_;
    std::lock_guard app_lock(m.last_logged_app_mutex_);
    std::lock_guard state_lock(m.current_state_mutex_);
    {
        std::lock_guard at_lock(m.last_log_at_mutex_);
        const bool recent = m.last_log_at_ && std::chrono::duration_cast<std::chrono::seconds>(
                                                  now - *m.last_log_at_) < kActivityRecordInterval;
        if (state != m.current_state_ || seen.bundle_id != m.last_logged_app_ || !recent) {
            SessionRecord::Activity record;
            record.ts = timestamp(wall);
            record.state = state;
            record.bundle_id = seen.bundle_id;
            record.window_title = seen.window_title;
            record.browser_url = seen.browser_url;
            record.music = music;
            // A failed append is the logger's to report; the monitor goes on as if written.
            services_.logger->append(SessionRecord{std::move(record)});
            m.last_logged_app_ = seen.bundle_id;
            m.last_log_at_ = now;
        }
    }
    if (state != m.current_state_) {
        m.current_state_ = state;
        services_.events->emit("animation-state-changed", object_payload("state", to_name(state)));
    }
}

void start_activity_monitor(std::shared_ptr<ActivityMonitor> monitor, MonitorServices services,
                            MonitorSources sources) {
    auto loop = std::make_unique<ActivityMonitorLoop>(std::move(monitor), std::move(services),
                                                      std::move(sources));
    std::thread([loop = std::move(loop)] { loop->run(); }).detach();
}

}  // namespace pondrik

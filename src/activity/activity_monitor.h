#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "model/animation_state.h"

namespace pondrik {

class ActivityMonitorLoop;

// The activity monitor's state: one instance for the whole run, registered as managed state before
// start-up and shared between the sampling thread (ActivityMonitorLoop, which alone changes what
// the pages do not) and the pages' commands. Besides the pet's state it holds when and for which
// application the day log last got an activity record, the unknown site in front, the awareness
// dwell times and the once-per-run flags of the permission prompts. Nothing of it is stored; every
// run starts from the initial values. Thread safety: every member may be used from any thread;
// each field has a mutex of its own and the flags are atomics.
class ActivityMonitor {
public:
    ActivityMonitor() = default;
    ActivityMonitor(const ActivityMonitor&) = delete;
    ActivityMonitor& operator=(const ActivityMonitor&) = delete;

    // The state last reported to the pages; "idle" until the monitor first stores another.
    AnimationState current_state() const;

    // Set once the pages allow the monitor's own permission checks, prompts and restart offer;
    // nothing clears it during the run.
    std::atomic<bool> prompts_enabled{false};

private:
    friend class ActivityMonitorLoop;

    using Instant = std::chrono::steady_clock::time_point;
    struct PendingSite {
        std::string domain;
        std::uint32_t count = 0;
    };

    // Lock orders, never reversed: classify_asked before pending_site; dwell_secs before
    // nudged; last_logged_app before current_state before last_log_at.
    mutable std::mutex current_state_mutex_;
    AnimationState current_state_ = AnimationState::Idle;

    std::mutex last_logged_app_mutex_;
    std::optional<std::string> last_logged_app_;

    std::mutex last_log_at_mutex_;
    std::optional<Instant> last_log_at_;

    std::mutex new_tab_since_mutex_;
    std::optional<Instant> new_tab_since_;

    std::mutex pending_site_mutex_;
    std::optional<PendingSite> pending_site_;

    std::mutex classify_asked_mutex_;
    std::set<std::string> classify_asked_;  // only grows within a run

    // Keyed by the awareness pattern exactly as configured.
    std::mutex dwell_secs_mutex_;
    std::map<std::string, std::uint64_t> dwell_secs_;
    std::mutex nudged_mutex_;
    std::set<std::string> nudged_;

    std::mutex overuse_active_mutex_;
    bool overuse_active_ = false;

    std::atomic<std::uint32_t> ax_fail_count_{0};
    std::atomic<bool> music_perm_checked_{false};
    std::atomic<bool> ax_resolved_{false};
    std::atomic<bool> ax_prompted_{false};
    std::atomic<bool> restart_offered_{false};
    std::atomic<bool> firefox_notice_shown_{false};
};

}  // namespace pondrik

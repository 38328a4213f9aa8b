#pragma once

#include <atomic>
#include <mutex>

#include "activity/animation_state.h"

namespace pondrik {

// The activity monitor's state shared with the pages' commands: one instance for the whole run,
// registered as managed state before start-up. The sampling thread writes the state; commands read
// it. Thread safety: every member may be used from any thread.
class ActivityMonitor {
public:
    ActivityMonitor() = default;
    ActivityMonitor(const ActivityMonitor&) = delete;
    ActivityMonitor& operator=(const ActivityMonitor&) = delete;

    // The state last reported to the pages; "idle" until the monitor first stores another.
    AnimationState current_state() const;
    void set_current_state(AnimationState state);

    // Set once the pages allow the monitor's own permission checks, prompts and restart offer;
    // nothing clears it during the run.
    std::atomic<bool> prompts_enabled{false};

private:
    mutable std::mutex current_state_mutex_;
    AnimationState current_state_ = AnimationState::Idle;
};

}  // namespace pondrik

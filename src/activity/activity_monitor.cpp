#include "activity/activity_monitor.h"

namespace pondrik {

AnimationState ActivityMonitor::current_state() const {
    std::lock_guard lock(current_state_mutex_);
    return current_state_;
}

void ActivityMonitor::set_current_state(AnimationState state) {
    std::lock_guard lock(current_state_mutex_);
    current_state_ = state;
}

}  // namespace pondrik

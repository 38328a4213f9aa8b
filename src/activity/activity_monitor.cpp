#include "activity/activity_monitor.h"

namespace pondrik {

AnimationState ActivityMonitor::current_state() const {
    std::lock_guard lock(current_state_mutex_);
    return current_state_;
}

}  // namespace pondrik

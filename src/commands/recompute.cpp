#include "commands/recompute.h"

#include "activity/categorize.h"
#include "activity/frontmost.h"

namespace pondrik {

bool is_rederivable(const SessionRecord::Activity& activity) {
    if (activity.redacted || activity.state == AnimationState::Sleeping) {
        return false;
    }
    return !(activity.browser_url && is_new_tab_url(*activity.browser_url));
}

AnimationState rederived_state(const SessionRecord::Activity& activity, const UserConfig& config) {
    // An idle time of 0: a stored record never turns into "sleeping" through re-derivation.
    return determine_state(activity.bundle_id, activity.window_title, activity.browser_url,
                           activity.music, 0, config);
}

SessionRecord recompute_record(SessionRecord record, const UserConfig& config) {
    auto* activity = record.get_if<SessionRecord::Activity>();
    if (activity != nullptr && is_rederivable(*activity)) {
        activity->state = rederived_state(*activity, config);
    }
    return record;
}

}  // namespace pondrik

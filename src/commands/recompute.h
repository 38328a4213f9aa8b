#pragma once

#include "activity/animation_state.h"
#include "config/user_config.h"
#include "session_logger/session_record.h"

namespace pondrik {

// A stored record with its state derived anew from the user's current rules, so that a site rule
// added today re-colours last week. Records that are not activity, redacted records, "sleeping"
// and new-tab pages keep the state the monitor wrote. Pure; any thread.
SessionRecord recompute_record(SessionRecord record, const UserConfig& config);

// Whether recompute_record derives this activity record's state anew.
bool is_rederivable(const SessionRecord::Activity& activity);

// The state recompute_record gives a rederivable activity record.
AnimationState rederived_state(const SessionRecord::Activity& activity, const UserConfig& config);

}  // namespace pondrik

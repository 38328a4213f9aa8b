#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/animation_state.h"
#include "session_logger/session_record.h"
#include "time/rfc3339.h"

namespace pondrik::testing {

// An activity record as the monitor writes it; an empty bundle id stands for none.
inline SessionRecord activity(std::string ts, AnimationState state, std::string bundle_id = "app.a",
                              std::optional<std::string> browser_url = std::nullopt) {
    SessionRecord::Activity a;
    a.ts = std::move(ts);
    a.state = state;
    if (!bundle_id.empty()) {
        a.bundle_id = std::move(bundle_id);
    }
    a.browser_url = std::move(browser_url);
    return SessionRecord{a};
}

// The timestamp of a Unix second as written at a fixed offset (UTC unless given).
inline std::string ts_at(std::int64_t unix_secs, int offset_secs = 0) {
    return format_rfc3339(Instant{unix_secs, 0}, offset_secs);
}

}  // namespace pondrik::testing

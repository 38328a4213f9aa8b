#include "session_logger/timed_activity.h"

namespace pondrik {

std::vector<TimedActivity> timed_activities(const std::vector<SessionRecord>& records) {
    std::vector<TimedActivity> out;
    out.reserve(records.size());
    for (const SessionRecord& record : records) {
        const auto* activity = record.get_if<SessionRecord::Activity>();
        if (activity == nullptr) {
            continue;
        }
        if (const std::optional<Rfc3339Time> ts = parse_rfc3339(activity->ts)) {
            out.push_back(TimedActivity{activity, *ts});
        }
    }
    return out;
}

}  // namespace pondrik

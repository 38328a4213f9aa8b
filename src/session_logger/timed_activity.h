#pragma once

#include <vector>

#include "session_logger/session_record.h"
#include "time/rfc3339.h"

namespace pondrik {

// An activity record of a day with its timestamp read; the record stays owned by the caller.
struct TimedActivity {
    const SessionRecord::Activity* activity;
    Rfc3339Time ts;
};

// The activity records whose `ts` reads as RFC 3339, in the order given; every other record is
// left out. The day analyses start from this list.
std::vector<TimedActivity> timed_activities(const std::vector<SessionRecord>& records);

}  // namespace pondrik

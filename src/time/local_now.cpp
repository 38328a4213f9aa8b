#include "time/local_now.h"

#include <optional>

#include "time/clock.h"
#include "time/local_time.h"
#include "time/rfc3339.h"

namespace pondrik {

LocalNow local_now() {
    const Instant now = now_instant();
    LocalNow out{now.secs * 1000 + now.nanos / 1'000'000, {}, {}};
    const std::optional<CivilDate> date = local_date_of(now.secs);
    out.date = date ? format_date(*date) : today_local_date();
    out.rfc3339 = format_rfc3339_local(now).value_or(now_rfc3339_local());
    return out;
}

}  // namespace pondrik

#pragma once

#include <cstdint>
#include <string>

namespace pondrik {

// The local date and RFC 3339 text of one reading of the clock, so that both name the same moment.
struct LocalNow {
    std::int64_t millis;
    std::string date;
    std::string rfc3339;
};

// The clock read once, as LocalNow.
LocalNow local_now();

}  // namespace pondrik

#pragma once

#include <cstdint>

namespace pondrik {

// A point on the system clock split into whole seconds since the Unix epoch and the nanoseconds
// into that second (0 to 999,999,999; seconds round towards negative infinity).
struct Instant {
    std::int64_t secs = 0;
    std::uint32_t nanos = 0;

    friend bool operator==(const Instant&, const Instant&) = default;
};

// The system clock now, at the clock's full resolution. Thread-safe.
Instant now_instant();

// The current Unix time in whole seconds; 0 while the clock reads earlier than the epoch.
// Thread-safe.
std::int64_t now_secs();

}  // namespace pondrik

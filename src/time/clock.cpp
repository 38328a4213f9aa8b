#include "time/clock.h"

#include <chrono>

namespace pondrik {

Instant now_instant() {
    using namespace std::chrono;
    const auto since_epoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
    const auto secs = floor<seconds>(since_epoch);
    return Instant{secs.count(), static_cast<std::uint32_t>((since_epoch - secs).count())};
}

std::int64_t now_secs() {
    const std::int64_t secs = now_instant().secs;
    return secs < 0 ? 0 : secs;
}

}  // namespace pondrik

#include "commands/day_metrics_cache.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>

namespace pondrik {

namespace {

// Whether the file was modified less than a second ago (or, by its time, in the future).
bool modified_lately(std::int64_t modified_ns) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t now_ns = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    return now_ns - modified_ns < 1'000'000'000;
}

}  // namespace

std::optional<DayMetricsCache::FileIdentity> DayMetricsCache::identify(
    const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{
        static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
        static_cast<std::int64_t>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

std::optional<GoalDayMetrics> DayMetricsCache::full_day(
    const std::filesystem::path& file, std::uint64_t generation, const UserConfig& config,
    const StateSet& states, std::int64_t day_start, std::int64_t day_end, const Compute& compute) {
    // The file is examined before it is read: a change meanwhile leaves an identity that the next
    // call finds outdated, never figures of new records under an old identity that still holds.
    const std::optional<FileIdentity> identity = identify(file);
    const std::string key = file.string();
    if (identity) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it != entries_.end() && it->second.generation == generation &&
            it->second.file == *identity && it->second.states == states &&
            it->second.day_start == day_start && it->second.day_end == day_end &&
            it->second.config == config) {
            it->second.last_used = ++uses_;
            return it->second.metrics;
        }
    }
    std::optional<GoalDayMetrics> metrics = compute();
    if (identity && !modified_lately(identity->modified_ns)) {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= kMaxEntries && !entries_.contains(key)) {
            entries_.erase(std::min_element(entries_.begin(), entries_.end(),
                                            [](const auto& a, const auto& b) {
                                                return a.second.last_used < b.second.last_used;
                                            }));
        }
        entries_.insert_or_assign(key, Entry{generation, *identity, config, states, day_start,
                                             day_end, metrics, ++uses_});
    }
    return metrics;
}

DayMetricsCache& day_metrics_cache() {
    static DayMetricsCache cache;
    return cache;
}

}  // namespace pondrik

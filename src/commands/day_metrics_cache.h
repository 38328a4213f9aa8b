#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "config/user_config.h"
#include "goals/goal_metrics.h"

namespace pondrik {

// The whole-day goal metrics of day files, kept while a file stays unchanged: the Stats and Goals
// views ask for the same past days again and again, and reading a day of records back costs
// milliseconds. A kept figure serves while the session logger's write generation of the file is
// the one it was worked out at, the file has the same device, inode, size and modification time
// (a guard against writes from outside the logger), and the configuration, the distracting states
// and the day's bounds are those it was worked out with. A file modified within the last second
// is not kept: a file system with coarse timestamps can rewrite it at the same size within one
// tick. When full, the day used longest ago goes. All members may be called from any thread.
class DayMetricsCache {
public:
    using Compute = std::function<std::optional<GoalDayMetrics>()>;

    // Past days of a few months at most are asked for.
    static constexpr std::size_t kMaxEntries = 128;

    // The metrics `compute` gives for `file`'s day, from an earlier call when it still holds.
    // `generation` is the logger's write_generation of `file`, taken before `compute` reads it.
    // Nothing is kept for a file that cannot be examined (a missing day).
    std::optional<GoalDayMetrics> full_day(const std::filesystem::path& file,
                                           std::uint64_t generation, const UserConfig& config,
                                           const StateSet& states, std::int64_t day_start,
                                           std::int64_t day_end, const Compute& compute);

private:
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modified_ns = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    struct Entry {
        std::uint64_t generation = 0;
        FileIdentity file;
        UserConfig config;
        StateSet states;
        std::int64_t day_start = 0;
        std::int64_t day_end = 0;
        std::optional<GoalDayMetrics> metrics;
        std::uint64_t last_used = 0;
    };
    static std::optional<FileIdentity> identify(const std::filesystem::path& file);

    std::mutex mutex_;
    std::map<std::string, Entry> entries_;  // by the file's path
    std::uint64_t uses_ = 0;
};

// The process's one cache.
DayMetricsCache& day_metrics_cache();

}  // namespace pondrik

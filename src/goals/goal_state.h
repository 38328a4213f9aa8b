#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "json/record.h"

namespace pondrik {

// The pet page's goal-message bookkeeping, stored as the page sends it and never interpreted here.
struct GoalMomentState {
    std::optional<std::string> last_morning_date;
    std::optional<std::string> last_evening_date;
    std::optional<std::string> nudge_day;
    std::optional<std::int64_t> last_nudge_at;
    std::vector<std::string> fired_kinds;
    friend bool operator==(const GoalMomentState&, const GoalMomentState&) = default;
};

// Owns goal_state.json in the data directory. The in-memory state is authoritative: the file is
// read once, here, and each change is saved whole (atomically) with the lock held, so the file
// always holds a state that was current at some moment. Thread-safe.
class GoalStateManager {
public:
    // Loads the file; a missing, unreadable or unparsable one gives the default state, silently.
    explicit GoalStateManager(const std::filesystem::path& data_dir);

    GoalStateManager(const GoalStateManager&) = delete;
    GoalStateManager& operator=(const GoalStateManager&) = delete;

    GoalMomentState get() const;

    // "morning" or "evening" (exactly) stores `date` as the last date of that message and saves;
    // any other kind changes and saves nothing.
    void mark(const std::string& kind, const std::string& date);

    void set_nudge_state(std::string day, std::int64_t last_nudge_at,
                         std::vector<std::string> fired_kinds);

    const std::filesystem::path& file_path() const { return path_; }

private:
    // A failed save is ignored: the new values stay in memory and the next save tries again.
    void write(const GoalMomentState& state) const;

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    GoalMomentState state_;
};

namespace json {
template <>
struct Record<GoalMomentState> {
    static constexpr std::string_view name = "GoalMomentState";
    static constexpr auto fields =
        std::make_tuple(field("last_morning_date", &GoalMomentState::last_morning_date),
                        field("last_evening_date", &GoalMomentState::last_evening_date),
                        field("nudge_day", &GoalMomentState::nudge_day),
                        field("last_nudge_at", &GoalMomentState::last_nudge_at),
                        field("fired_kinds", &GoalMomentState::fired_kinds));
};
}  // namespace json

}  // namespace pondrik

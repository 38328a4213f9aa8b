#include "goals/goal_state.h"

#include <system_error>

#include "fs/atomic_file.h"
#include "fs/read_file.h"

namespace pondrik {

GoalStateManager::GoalStateManager(const std::filesystem::path& data_dir)
    : path_(data_dir / "goal_state.json") {
    if (std::optional<std::string> text = read_file_text(path_)) {
        if (Result<GoalMomentState> state = json::read_text<GoalMomentState>(*text)) {
            state_ = std::move(*state);
        }
    }
}

GoalMomentState GoalStateManager::get() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void GoalStateManager::mark(const std::string& kind, const std::string& date) {
    std::lock_guard lock(mutex_);
    if (kind == "morning") {
        state_.last_morning_date = date;
    } else if (kind == "evening") {
        state_.last_evening_date = date;
    } else {
        return;
    }
    write(state_);
}

void GoalStateManager::set_nudge_state(std::string day, std::int64_t last_nudge_at,
                                       std::vector<std::string> fired_kinds) {
    std::lock_guard lock(mutex_);
    state_.nudge_day = std::move(day);
    state_.last_nudge_at = last_nudge_at;
    state_.fired_kinds = std::move(fired_kinds);
    write(state_);
}

void GoalStateManager::write(const GoalMomentState& state) const {
    if (path_.has_parent_path()) {
        std::error_code ignored;
        std::filesystem::create_directories(path_.parent_path(), ignored);
    }
    (void)write_file_atomically(path_, json::to_text(state, json::Style::indented));
}

}  // namespace pondrik

#include "config/config_manager.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "fs/atomic_file.h"

namespace pondrik {

void migrate_legacy_switch_limit(UserConfig& config) {
    if (!config.goal) {
        return;
    }
    FocusGoal& goal = *config.goal;
    if (!goal.max_switches_per_hr && goal.max_switches) {
        goal.max_switches_per_hr = std::max<std::uint64_t>(*goal.max_switches / 8, 10);
    }
    goal.max_switches.reset();
}

UserConfig load_user_config(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return UserConfig::defaults();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return UserConfig::defaults();
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        return UserConfig::defaults();
    }
    // Text that is not UTF-8 cannot parse: outside strings such bytes are no JSON token, and the
    // parser checks the encoding inside strings.
    Result<UserConfig> read = read_user_config_text(buffer.str());
    if (!read) {
        return UserConfig::defaults();
    }
    return std::move(read).value();
}

ConfigManager::ConfigManager(const std::filesystem::path& data_dir, BeforeRename before_rename)
    : path_(data_dir / "config.json"), before_rename_(std::move(before_rename)) {
    config_ = load_user_config(path_);
    migrate_legacy_switch_limit(config_);
}

UserConfig ConfigManager::get() const {
    std::lock_guard lock(mutex_);
    return config_;
}

Result<void> ConfigManager::update(UserConfig config) {
    std::lock_guard save(save_mutex_);
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    std::string text = write_user_config(config, json::Style::indented);
    if (Result<void> written = write_file_atomically(path_, text, before_rename_); !written) {
        return Error{"the settings could not be saved: " + written.error()};
    }
    std::lock_guard lock(mutex_);
    config_ = std::move(config);
    return {};
}

}  // namespace pondrik

#pragma once

#include <filesystem>
#include <functional>
#include <mutex>

#include "config/user_config.h"
#include "result.h"

namespace pondrik {

// Owns the one live UserConfig and config.json in the data directory. Thread-safe: get() and
// update() may be called from any thread; each holds the lock only to copy or swap.
class ConfigManager {
public:
    // Runs between writing the new file and renaming it over config.json; returning false
    // abandons the write. Only tests set it, to show that a failed save leaves the old file.
    using BeforeRename = std::function<bool()>;

    // Loads config.json from `data_dir`: a missing, unreadable or unparsable file gives the
    // defaults, silently; the legacy switch limit is migrated in memory. Writes nothing.
    explicit ConfigManager(const std::filesystem::path& data_dir, BeforeRename before_rename = {});

    // A complete, independent copy of the current configuration.
    UserConfig get() const;

    // Writes `config` to config.json (indented) and makes it current. A write that fails is
    // answered as an error and leaves the previous configuration current, as it leaves the
    // previous file: what the program works by is always what the next start reads. The file
    // is replaced atomically, so a crash mid-save leaves the previous file intact.
    Result<void> update(UserConfig config);

    const std::filesystem::path& file_path() const { return path_; }

private:
    std::filesystem::path path_;
    BeforeRename before_rename_;
    // Held across a save, so that saves land in the file in the order they become current.
    std::mutex save_mutex_;
    mutable std::mutex mutex_;
    UserConfig config_;
};

// A goal's legacy `max_switches` = n becomes `max_switches_per_hr` = max(n / 8, 10) unless that is
// already set; `max_switches` is then dropped. No goal: unchanged.
void migrate_legacy_switch_limit(UserConfig& config);

// The configuration that config.json at `path` holds, or the defaults when it cannot be read.
UserConfig load_user_config(const std::filesystem::path& path);

}  // namespace pondrik

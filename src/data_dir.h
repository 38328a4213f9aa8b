#pragma once

#include <filesystem>
#include <optional>

namespace pondrik {

// The bundle identifier that names the application data directory.
inline constexpr const char* kBundleId = "com.brightfen.pondrik";

// $XDG_DATA_HOME/com.brightfen.pondrik, or ~/.local/share/com.brightfen.pondrik when XDG_DATA_HOME
// is unset or not absolute. None when neither XDG_DATA_HOME nor HOME gives an absolute path.
std::optional<std::filesystem::path> data_dir_path();

// Resolves the data directory and creates it (and missing parents) with mode 0700. The directory
// is private to the user: an existing one is narrowed to 0700 as well.
std::optional<std::filesystem::path> resolve_data_dir();

// Removes the temporary files that state files written at a crash left in the data directory and
// its "sessions" folder. For the start, before anything writes there.
void remove_stale_temporary_files_of_data_dir(const std::filesystem::path& data_dir);

// A private place for files that need not outlive the session:
// $XDG_RUNTIME_DIR/com.brightfen.pondrik, created (0700) when missing, used only when both it and
// $XDG_RUNTIME_DIR are real folders (no links) of this user with mode 0700, so that no other user
// can have made or replaced ours. Otherwise the data directory (resolve_data_dir). None when
// neither can be had.
std::optional<std::filesystem::path> resolve_runtime_dir();

}  // namespace pondrik

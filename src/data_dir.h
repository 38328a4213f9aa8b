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

// $XDG_RUNTIME_DIR/com.brightfen.pondrik, created (0700) when missing: a private place for files
// that need not outlive the session. None when XDG_RUNTIME_DIR is unset or not absolute, or the
// folder cannot be made.
std::optional<std::filesystem::path> resolve_runtime_dir();

}  // namespace pondrik

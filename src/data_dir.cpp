#include "data_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace pondrik {

namespace {

std::optional<std::filesystem::path> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> data_dir_path() {
    if (auto xdg = absolute_env("XDG_DATA_HOME")) {
        return *xdg / kBundleId;
    }
    if (auto home = absolute_env("HOME")) {
        return *home / ".local" / "share" / kBundleId;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> resolve_data_dir() {
    auto dir = data_dir_path();
    if (!dir) {
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    if (ec) {
        return std::nullopt;
    }
    ::chmod(dir->c_str(), 0700);
    return dir;
}

std::optional<std::filesystem::path> resolve_runtime_dir() {
    auto runtime = absolute_env("XDG_RUNTIME_DIR");
    if (!runtime) {
        return std::nullopt;
    }
    // The runtime folder is the user's own; ours inside it is private too.
    std::filesystem::path ours = *runtime / kBundleId;
    if (::mkdir(ours.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    return ours;
}

}  // namespace pondrik

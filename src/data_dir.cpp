#include "data_dir.h"

#include <sys/stat.h>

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

}  // namespace pondrik

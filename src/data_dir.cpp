#include "data_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "fs/atomic_file.h"

namespace pondrik {

namespace {

std::optional<std::filesystem::path> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

// A real folder (not a link to one) of this user that no one else may enter.
bool private_folder(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 07777) == 0700;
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

void remove_stale_temporary_files_of_data_dir(const std::filesystem::path& data_dir) {
    remove_stale_temporary_files(data_dir);
    remove_stale_temporary_files(data_dir / "sessions");
}

std::optional<std::filesystem::path> resolve_runtime_dir() {
    // With a runtime folder that others may write to, another user could make ours first, or put
    // a link in its place.
    if (auto runtime = absolute_env("XDG_RUNTIME_DIR"); runtime && private_folder(*runtime)) {
        std::filesystem::path ours = *runtime / kBundleId;
        if ((::mkdir(ours.c_str(), 0700) == 0 || errno == EEXIST) && private_folder(ours)) {
            return ours;
        }
    }
    return resolve_data_dir();
}

}  // namespace pondrik

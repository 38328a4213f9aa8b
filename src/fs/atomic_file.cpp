#include "fs/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "text/error_text.h"

namespace pondrik {

namespace {

Result<void> os_failure(std::string_view what, const std::filesystem::path& path, int err) {
    return Error{std::string(what) + " " + quote_path(path) + ": " + os_error_text(err)};
}

bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The name mkstemp gives write_file_atomically's temporary files: "." NAME ".tmp-" XXXXXX.
bool temporary_file_name(std::string_view name) {
    constexpr std::string_view kMarker = ".tmp-";
    constexpr std::size_t kRandom = 6;
    if (name.size() < 1 + 1 + kMarker.size() + kRandom || name.front() != '.') {
        return false;
    }
    const std::string_view random = name.substr(name.size() - kRandom);
    for (char c : random) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            return false;
        }
    }
    return name.substr(name.size() - kRandom - kMarker.size(), kMarker.size()) == kMarker;
}

}  // namespace

std::size_t remove_stale_temporary_files(const std::filesystem::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!temporary_file_name(entry->d_name)) {
            continue;
        }
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) {
            ++removed;
        }
    }
    ::closedir(dir);
    return removed;
}

bool flush_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view content,
                                   const std::function<bool()>& before_rename,
                                   FolderFlush folder_flush) {
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) {
        dir = ".";
    }
    std::string tmp = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp creates the file 0600 and never reuses an existing name.
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        return os_failure("cannot create a temporary file beside", path, errno);
    }
    auto abandon = [&](std::string_view what, int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return os_failure(what, tmp, err);
    };
    if (!write_all(fd, content)) {
        return abandon("cannot write", errno);
    }
    if (::fsync(fd) != 0) {
        return abandon("cannot flush", errno);
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return os_failure("cannot close", tmp, err);
    }
    if (before_rename && !before_rename()) {
        ::unlink(tmp.c_str());
        return Error{"write of " + quote_path(path) + " abandoned before the rename"};
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return os_failure("cannot rename a temporary file over", path, err);
    }
    // The rename itself is durable only once the folder is flushed; a failure here leaves the new
    // content in place, so it is not reported.
    if (folder_flush == FolderFlush::after_rename) {
        (void)flush_folder(dir);
    }
    return {};
}

}  // namespace pondrik

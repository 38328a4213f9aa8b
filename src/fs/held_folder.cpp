#include "fs/held_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "text/error_text.h"

namespace pondrik {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRandomPart = 6;  // the XXXXXX of mkdtemp

UniqueFd open_folder_at(int dir, const char* name) {
    return UniqueFd(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The names in the folder open at `dir`, "." and ".." aside. False when it cannot be read.
bool list_names(int dir, std::vector<std::string>& names) {
    UniqueFd copy(::fcntl(dir, F_DUPFD_CLOEXEC, 0));
    DIR* listing = copy.ok() ? ::fdopendir(copy.get()) : nullptr;
    if (listing == nullptr)
        return false;
    copy.release();  // the listing owns it now
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    ::closedir(listing);
    return true;
}

// Removes everything inside the folder open at `dir`, entering no link. False when something
// stays.
bool empty_folder(int dir) {
    std::vector<std::string> names;
    if (!list_names(dir, names))
        return false;
    bool emptied = true;
    for (const auto& name : names) {
        if (::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT)
            continue;
        UniqueFd sub = open_folder_at(dir, name.c_str());
        if (!sub.ok() || !empty_folder(sub.get()) ||
            (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT))
            emptied = false;
    }
    return emptied;
}

bool flock_retrying(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool is_ours(const std::string& name, const std::string& stem) {
    if (name.size() != stem.size() + kRandomPart || name.compare(0, stem.size(), stem) != 0)
        return false;
    for (std::size_t i = stem.size(); i < name.size(); ++i) {
        char c = name[i];
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

}  // namespace

Result<HeldFolder> HeldFolder::create(const fs::path& parent, const std::string& stem) {
    // A sweep elsewhere can take a new folder in the moment before it is locked; it is then made
    // anew.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string path = (parent / (stem + std::string(kRandomPart, 'X'))).string();
        if (::mkdtemp(path.data()) == nullptr)
            return Error{os_error_text(errno)};
        UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.ok()) {
            if (errno == ENOENT)
                continue;
            int err = errno;
            ::rmdir(path.c_str());
            return Error{os_error_text(err)};
        }
        if (!flock_retrying(folder.get(), LOCK_EX)) {
            int err = errno;
            ::rmdir(path.c_str());
            return Error{os_error_text(err)};
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(folder.get(), &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return HeldFolder(fs::path(path), std::move(folder));
    }
    return Error{"the new folder kept vanishing"};
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::move(other.path_);
        folder_ = std::move(other.folder_);
    }
    return *this;
}

HeldFolder::~HeldFolder() {
    remove();
}

void HeldFolder::remove() {
    if (!folder_.ok())
        return;
    empty_folder(folder_.get());
    ::rmdir(path_.c_str());
    folder_.reset();
}

int sweep_stale_folders(const fs::path& parent, const std::string& stem) {
    UniqueFd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok())
        return 0;
    std::vector<std::string> names;
    if (!list_names(dir.get(), names))
        return 0;
    int removed = 0;
    for (const auto& name : names) {
        if (!is_ours(name, stem))
            continue;
        // Opened without following a link, so that what is checked is what is emptied.
        UniqueFd folder = open_folder_at(dir.get(), name.c_str());
        struct stat st {};
        if (!folder.ok() || ::fstat(folder.get(), &st) != 0 || st.st_uid != ::geteuid())
            continue;
        if (!flock_retrying(folder.get(), LOCK_EX | LOCK_NB))
            continue;  // in use
        if (empty_folder(folder.get()) && ::unlinkat(dir.get(), name.c_str(), AT_REMOVEDIR) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace pondrik

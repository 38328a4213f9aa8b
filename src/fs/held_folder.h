#pragma once

#include <filesystem>
#include <string>

#include "fs/unique_fd.h"
#include "result.h"

// Private working folders that a crash would leave behind, and the sweep that clears such
// leftovers on a later run without touching a folder that a running process still uses.

namespace pondrik {

// A folder `parent`/`stem`XXXXXX (six random letters and digits), mode 0700, held under an
// exclusive lock for as long as the object lives, so that sweep_stale_folders() in this or any
// other process leaves it alone. Removed with everything in it when the object goes; links in it
// are removed, never followed.
class HeldFolder {
public:
    // Errors: the system's text.
    static Result<HeldFolder> create(const std::filesystem::path& parent, const std::string& stem);
    HeldFolder(HeldFolder&& other) noexcept = default;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    ~HeldFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    HeldFolder(std::filesystem::path path, UniqueFd folder)
        : path_(std::move(path)), folder_(std::move(folder)) {}
    void remove();

    std::filesystem::path path_;
    UniqueFd folder_;  // open on the folder, holding its lock
};

// Removes the folders in `parent` named as HeldFolder::create(parent, stem) names them that
// belong to this user and that no process holds. Links, files, folders of other users and other
// names stay. Returns how many folders went.
int sweep_stale_folders(const std::filesystem::path& parent, const std::string& stem);

}  // namespace pondrik

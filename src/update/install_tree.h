#pragma once

#include <filesystem>

#include "result.h"

// Replacing the installed program's folder (the install prefix: bin/, share/pondrik/, ...) with an
// unpacked update, so that every failure leaves the installed program as it was.

namespace pondrik {

// The install prefix of the program at `executable`: the parent of its bin/ folder. An error when
// the program does not run from a bin/ folder (a build tree, for instance).
Result<std::filesystem::path> install_prefix_of(const std::filesystem::path& executable);

// A private (0700) folder beside `prefix`, on the same file system so that its contents can be
// renamed into place; removed with everything in it when the object goes.
class StagingFolder {
public:
    static Result<StagingFolder> create(const std::filesystem::path& prefix);
    StagingFolder(StagingFolder&& other) noexcept;
    StagingFolder& operator=(StagingFolder&&) = delete;
    ~StagingFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    explicit StagingFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

// Refuses to replace a folder that holds anything the new tree lacks, at its top level or one
// level below (bin/<tool>, share/<package>): such a prefix is shared with other programs (/usr,
// /usr/local), and replacing it would remove them. The new tree must hold the program itself,
// bin/`program` as a regular file.
Result<void> check_replaceable(const std::filesystem::path& prefix,
                               const std::filesystem::path& new_tree, const std::string& program);

// Puts `new_tree` in the place of `prefix` with renames: one atomic exchange where the file system
// offers it, else two renames that are undone when the second fails. Afterwards the old tree lies
// at `new_tree`'s former path. On failure `prefix` is unchanged.
Result<void> swap_in_tree(const std::filesystem::path& new_tree,
                          const std::filesystem::path& prefix);

}  // namespace pondrik

#pragma once

#include <filesystem>

#include "fs/held_folder.h"
#include "result.h"

// Replacing the installed program's folder (the install prefix: bin/, share/pondrik/, ...) with an
// unpacked update, so that every failure leaves the installed program as it was.

namespace pondrik {

// The install prefix of the program at `executable`: the parent of its bin/ folder. An error when
// the program does not run from a bin/ folder (a build tree, for instance).
Result<std::filesystem::path> install_prefix_of(const std::filesystem::path& executable);

// A private (0700) folder beside `prefix`, on the same file system so that its contents can be
// renamed into place, named "." + the prefix's name + ".update-" and six random characters;
// removed with everything in it when the object goes. Those that an update which never finished
// left (a crash, a kill) are removed first.
Result<HeldFolder> create_staging_folder(const std::filesystem::path& prefix);

// Removes the staging folders beside `prefix` that no running update holds.
void sweep_staging_folders(const std::filesystem::path& prefix);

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

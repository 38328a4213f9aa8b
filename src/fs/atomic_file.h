#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "result.h"

namespace pondrik {

// Replaces the file at `path` with `content` so that a reader, or the next start after a crash,
// sees either the old file whole or the new one whole: the content goes to a temporary file in
// the same folder (created 0600), is flushed to disk, and is renamed over `path`; the folder is
// flushed after the rename. The folder must exist. On failure the temporary file is removed, the
// old file is untouched, and the error text ends with " (os error N)".
//
// `before_rename` lets tests stop (or kill the process) between the write and the rename; when it
// returns false the write is abandoned as a failure.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view content,
                                   const std::function<bool()>& before_rename = {});

// Removes what write_file_atomically leaves when the process dies between creating its temporary
// file and the rename: the regular files in `folder` named "." + a name + ".tmp-" + six letters or
// digits. Anything else stays, links bearing such a name included. Answers how many went.
std::size_t remove_stale_temporary_files(const std::filesystem::path& folder);

}  // namespace pondrik

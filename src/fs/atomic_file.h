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
//
// With FolderFlush::by_caller the folder is not flushed: a caller that replaces many files in one
// folder flushes it once with flush_folder after the last rename (a crash before that leaves
// each file old or new, whole, since each new content is on disk before its rename).
enum class FolderFlush { after_rename, by_caller };
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view content,
                                   const std::function<bool()>& before_rename = {},
                                   FolderFlush folder_flush = FolderFlush::after_rename);

// Makes the renames and new names in `folder` durable. Answers whether the flush succeeded.
bool flush_folder(const std::filesystem::path& folder);

// Removes what write_file_atomically leaves when the process dies between creating its temporary
// file and the rename: the regular files in `folder` named "." + a name + ".tmp-" + six letters or
// digits. Anything else stays, links bearing such a name included. Answers how many went.
std::size_t remove_stale_temporary_files(const std::filesystem::path& folder);

}  // namespace pondrik

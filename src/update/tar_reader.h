#pragma once

#include <filesystem>

#include "result.h"

namespace pondrik {

// Unpacks a tar archive (POSIX ustar or GNU, plain or gzip-compressed) into `dest`, an existing
// folder. Only regular files and folders are accepted: a link, a device or any other kind of
// entry, an absolute path, a ".." component or a second entry for one file refuses the whole
// archive. Nothing is created outside `dest`, and no link is followed below it. Folders and
// executable files get mode 0755, other files 0644. On failure `dest` may hold part of the
// archive: unpack into a staging folder and discard it on error.
Result<void> unpack_tar(const std::filesystem::path& archive, const std::filesystem::path& dest);

}  // namespace pondrik

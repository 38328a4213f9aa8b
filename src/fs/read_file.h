#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pondrik {

// The whole content of the regular file at `path` (a link to one included), or none when there
// is none or it cannot be read.
std::optional<std::string> read_file_text(const std::filesystem::path& path);

}  // namespace pondrik

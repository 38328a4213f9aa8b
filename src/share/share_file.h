#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "result.h"

namespace pondrik {

// The shared picture's file name: "/", "\" and control characters (U+0000-U+001F, U+007F-U+009F)
// become "_"; an empty name becomes "pondrik-chart.png".
std::string clean_share_file_name(std::string_view name);

// Writes `bytes` as `folder`/`name`, replacing an earlier file of that name. `folder` is created
// 0700 when missing and must be a directory of ours that no one else can enter; the file is
// created exclusively (0600) without following a link planted at its name.
Result<std::filesystem::path> write_share_file(const std::filesystem::path& folder,
                                               const std::string& name, std::string_view bytes);

}  // namespace pondrik

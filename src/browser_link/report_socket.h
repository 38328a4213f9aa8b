#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "fs/unique_fd.h"

namespace pondrik {

// The program's private socket for the browser host's reports: "browser.sock" in the program's
// private runtime folder (which is the data folder where the session's is not private). Both
// sides find it the same way from their environment (the browser starts the host with the
// user's). None when no folder resolves.
std::optional<std::filesystem::path> tab_report_socket_path();

// Host side: a connected stream socket, or a closed descriptor when nobody listens there.
UniqueFd connect_tab_report_socket(const std::filesystem::path& path);

// Writes all of `bytes` to a connected socket without raising SIGPIPE; false on any failure.
bool send_all(int fd, std::string_view bytes);

}  // namespace pondrik

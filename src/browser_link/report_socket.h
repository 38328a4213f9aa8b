#pragma once

#include <chrono>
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

// How long the host waits for the program to take a report: a program that stopped reading must
// not stop the host from reading the browser, or from noticing that the browser went.
inline constexpr std::chrono::milliseconds kReportSendLimit{1000};

// Writes all of `bytes` to a connected socket without raising SIGPIPE; false on any failure and
// when the peer has not taken them all within `limit`.
bool send_all(int fd, std::string_view bytes, std::chrono::milliseconds limit = kReportSendLimit);

}  // namespace pondrik

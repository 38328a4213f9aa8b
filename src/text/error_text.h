#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pondrik {

// The system's description of errno value `err` followed by " (os error N)", e.g.
// "No such file or directory (os error 2)". Every error text that carries a failure of the
// operating system ends this way.
std::string os_error_text(int err);

// A path as it appears inside a message: in double quotes, with '"' and '\' preceded by a
// backslash and control characters escaped (\t, \n, \r, \0, else \u{xx}); bytes that are not
// UTF-8 are written \xNN. Nothing a file name holds can break the message's line or quoting.
std::string quote_path(std::string_view path);
std::string quote_path(const std::filesystem::path& path);
inline std::string quote_path(const std::string& path) {
    return quote_path(std::string_view(path));
}
inline std::string quote_path(const char* path) {
    return quote_path(std::string_view(path));
}

}  // namespace pondrik

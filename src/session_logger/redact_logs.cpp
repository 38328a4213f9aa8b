#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fs/atomic_file.h"
#include "retention/retention.h"
#include "session_logger/session_logger.h"
#include "text/error_text.h"
#include "text/utf8.h"

namespace pondrik {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMarkerName = ".redacted_through";

std::optional<CivilDate> read_marker(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string_view date = text;
    constexpr std::string_view kWhite = " \t\n\r\v\f";
    const std::size_t first = date.find_first_not_of(kWhite);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    date = date.substr(first, date.find_last_not_of(kWhite) - first + 1);
    return parse_date(date);
}

// The date a day file's name stands for, when it is one: "YYYY-MM-DD.jsonl".
std::optional<CivilDate> day_file_date(const fs::path& path) {
    if (path.extension() != ".jsonl") {
        return std::nullopt;
    }
    return parse_date(path.stem().native());
}

bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t\n\r\v\f") == std::string_view::npos;
}

// Reads a whole file through its descriptor, so that a folder named like a day file fails here, and
// so does a link.
Result<std::string> read_day_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return Error{"open " + quote_path(path) + ": " + os_error_text(errno)};
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            return Error{"read " + quote_path(path) + ": " + os_error_text(error)};
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!is_valid_utf8(content)) {
        return Error{"read " + quote_path(path) + ": stream did not contain valid UTF-8"};
    }
    return content;
}

std::string redact_lines(std::string_view content, const UserConfig& config) {
    DayRedactor redactor(config);
    std::string out;
    out.reserve(content.size());
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (is_blank(line)) {
            continue;
        }
        if (Result<SessionRecord> record = SessionRecord::deserialize(line)) {
            redactor.redact(std::move(*record)).serialize(out);
        } else {
            out.append(line);
        }
        out.push_back('\n');
    }
    return out;
}

}  // namespace

Result<std::uint64_t> SessionLogger::redact_logs_before(const CivilDate& cutoff,
                                                        const UserConfig& config) {
    const fs::path marker_path = sessions_dir_ / kMarkerName;
    const std::optional<CivilDate> marker = read_marker(marker_path);
    const std::int64_t cutoff_day = days_since_epoch(cutoff);

    std::error_code error;
    fs::directory_iterator listing(sessions_dir_, error);
    if (error) {
        return Error{"failed to read sessions dir: " + os_error_text(error.value())};
    }
    // The listing is taken whole before any rewrite: a day file renamed into place while the
    // folder is being read could otherwise be listed, and rewritten, twice.
    std::vector<fs::path> day_files;
    for (; listing != fs::directory_iterator(); listing.increment(error)) {
        if (error) {
            break;
        }
        const fs::path& path = listing->path();
        const std::optional<CivilDate> date = day_file_date(path);
        if (!date) {
            continue;
        }
        const std::int64_t day = days_since_epoch(*date);
        if (day < cutoff_day && (!marker || day > days_since_epoch(*marker))) {
            day_files.push_back(path);
        }
    }

    std::uint64_t count = 0;
    for (const fs::path& path : day_files) {
        std::lock_guard lock(file_lock_);
        Result<std::string> content = read_day_file(path);
        if (!content) {
            return Error{content.error()};
        }
        // A unique temporary name, created exclusively, then renamed over the day file: a fixed
        // name could be a planted link whose target the rewrite would overwrite.
        if (Result<void> written = write_file_atomically(path, redact_lines(*content, config));
            !written) {
            return Error{written.error()};
        }
        ++count;
    }

    (void)write_file_atomically(marker_path, format_date(add_days(cutoff, -1)));
    return count;
}

}  // namespace pondrik

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Reads a whole file into `content` (whose buffer is reused from day to day) through its
// descriptor, so that a folder named like a day file fails here, and so does a link.
Result<void> read_day_file(const fs::path& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return Error{"open " + quote_path(path) + ": " + os_error_text(errno)};
    }
    struct stat st {};
    // One byte more than the size, so that the read that finds the end needs no second buffer.
    const std::size_t expected =
        ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 0;
    content.resize(std::max<std::size_t>(expected, 65536));
    std::size_t used = 0;
    for (;;) {
        if (used == content.size()) {
            content.resize(content.size() * 2);
        }
        const ssize_t n = ::read(fd, content.data() + used, content.size() - used);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            content.clear();
            return Error{"read " + quote_path(path) + ": " + os_error_text(error)};
        }
        if (n == 0) {
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    content.resize(used);
    if (!is_valid_utf8(content)) {
        return Error{"read " + quote_path(path) + ": stream did not contain valid UTF-8"};
    }
    return {};
}

// Appends to `out` what a day file's text becomes, and answers whether that is the text itself:
// no line redacted or written in another form, none dropped, no "\r" removed and a line feed
// after the last line, so that the file need not be written again.
bool redact_lines(std::string_view content, DayRedactor& redactor, std::string& out) {
    bool unchanged = true;
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        unchanged = unchanged && end != std::string_view::npos;
        content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
            unchanged = false;
        }
        if (is_blank(line)) {
            unchanged = false;
            continue;
        }
        const std::size_t start = out.size();
        redactor.redact_line(line, out);
        unchanged = unchanged && std::string_view(out).substr(start) == line;
        out.push_back('\n');
    }
    return unchanged;
}

}  // namespace

Result<std::uint64_t> redact_logs_before(SessionLogger& logger, const CivilDate& cutoff,
                                         const UserConfig& config) {
    const fs::path& sessions_dir = logger.sessions_dir();
    const fs::path marker_path = sessions_dir / kMarkerName;
    const std::optional<CivilDate> marker = read_marker(marker_path);
    const std::int64_t cutoff_day = days_since_epoch(cutoff);

    std::error_code error;
    fs::directory_iterator listing(sessions_dir, error);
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
    bool renamed = false;
    std::string content;
    std::string redacted;
    for (const fs::path& path : day_files) {
        std::lock_guard lock(logger.file_lock());
        if (Result<void> read = read_day_file(path, content); !read) {
            return Error{read.error()};
        }
        DayRedactor redactor(config);
        redacted.clear();
        // A day file that redaction leaves as it is (one redacted before the marker was lost)
        // is counted like any other but not written again.
        if (!redact_lines(content, redactor, redacted)) {
            // A unique temporary name, created exclusively, then renamed over the day file: a
            // fixed name could be a planted link whose target the rewrite would overwrite.
            if (Result<void> written =
                    write_file_atomically(path, redacted, {}, FolderFlush::by_caller);
                !written) {
                return Error{written.error()};
            }
            logger.note_rewrite(path);
            renamed = true;
        }
        ++count;
    }
    // Each new day file was flushed to disk before its rename, so until the folder is flushed a
    // crash leaves every day file either as it was or redacted, whole; one flush after the last
    // rename makes all of them durable, and it comes before the marker's write, so that a marker
    // on disk never covers a rename that is not. A sweep that fails half-way leaves its renames
    // unflushed: the marker has not moved, so one lost to a crash is made again by the next sweep.
    if (renamed) {
        (void)flush_folder(sessions_dir);
    }

    (void)write_file_atomically(marker_path, format_date(add_days(cutoff, -1)));
    return count;
}

}  // namespace pondrik

#include "session_logger/session_logger.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include "text/error_text.h"
#include "time/local_time.h"

namespace pondrik {

namespace {

// Day files are private to the user, like the rest of the data directory.
constexpr mode_t kDayFileMode = 0600;

void report(const std::string& line) {
    std::fputs(line.c_str(), stderr);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

// Each line of `text` ("\n"-ended, a "\r" before it dropped) that reads as a record, in order.
void read_lines(std::string_view text, std::vector<SessionRecord>& records) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        // Read in place: each move of a record into the list costs a good share of its parsing.
        if (SessionRecord::read_plain_line(line, records.emplace_back())) {
            continue;
        }
        records.pop_back();
        if (auto record = SessionRecord::deserialize(line)) {
            records.push_back(std::move(*record));
        }
    }
}

// The records of a day file, read in blocks: a buffer as large as the file would cost more in
// fresh memory touched than the reading itself. Empty when the file cannot be opened; a read that
// fails part way ends the reading with what came before it, rather than retrying it.
std::vector<SessionRecord> read_day_records(const std::filesystem::path& path) {
    std::vector<SessionRecord> records;
    // A link planted in the folder would make another file's lines the day's.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.ok()) {
        return records;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) {
        // Lines of the logger are longer than this; a file of shorter ones grows the list.
        records.reserve(static_cast<std::size_t>(st.st_size) / 128 + 1);
    }
    std::string block(64 * 1024, '\0');
    std::size_t used = 0;  // bytes of `block` not yet read as lines: the start of a line
    for (;;) {
        if (used == block.size()) {
            block.resize(block.size() * 2);
        }
        const ssize_t n = ::read(fd.get(), block.data() + used, block.size() - used);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        const std::size_t scanned = used;
        used += static_cast<std::size_t>(n);
        const std::size_t last_break =
            std::string_view(block.data() + scanned, used - scanned).rfind('\n');
        if (last_break == std::string_view::npos) {
            continue;
        }
        const std::size_t whole = scanned + last_break + 1;
        read_lines(std::string_view(block.data(), whole), records);
        std::memmove(block.data(), block.data() + whole, used - whole);
        used -= whole;
    }
    read_lines(std::string_view(block.data(), used), records);
    return records;
}

// Writes all of `data` at the end of the file (opened with O_APPEND); a short write goes on with
// the rest. Gives up silently on an error.
void write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Whether a non-empty file's last byte is something other than a line feed: a line torn by a crash.
bool ends_in_torn_line(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size == 0) {
        return false;
    }
    char last = '\n';
    return ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
}

// Never through a link: one planted in the folder would have records appended to its target.
int open_for_append(const std::filesystem::path& path) {
    constexpr int kFlags = O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    const int fd = ::open(path.c_str(), O_RDWR | kFlags, kDayFileMode);
    if (fd >= 0 || errno != EACCES) {
        return fd;
    }
    return ::open(path.c_str(), O_WRONLY | kFlags, kDayFileMode);
}

bool is_date_argument(std::string_view date) {
    if (date.size() != 10) {
        return false;
    }
    for (const char c : date) {
        if (!((c >= '0' && c <= '9') || c == '-')) {
            return false;
        }
    }
    return true;
}

// The extension is what follows the name's last "."; a name whose only dot leads it has none.
bool has_jsonl_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "jsonl";
}

bool is_regular_entry(DIR* dir, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN) {
        return entry->d_type == DT_REG;
    }
    struct stat st {};
    return ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode);
}

}  // namespace

SessionLogger::SessionLogger(std::filesystem::path data_dir)
    : sessions_dir_(std::move(data_dir) / "sessions") {
    std::error_code ec;
    std::filesystem::create_directories(sessions_dir_, ec);
    if (ec) {
        report("[session_logger] Failed to create sessions dir: " + os_error_text(ec.value()) +
               "\n");
    }
}

std::filesystem::path SessionLogger::today_file() const {
    return sessions_dir_ / (today_local_date() + ".jsonl");
}

void SessionLogger::append(const SessionRecord& record) const {
    // The leading byte is room for the line feed that ends a torn last line.
    std::string line = "\n";
    record.serialize(line);
    line += '\n';

    std::lock_guard lock(file_lock_);
    const std::filesystem::path path = today_file();
    // Read access serves only to look at the last byte; a file that may be written but not read
    // is still appended to.
    Fd fd(open_for_append(path));
    if (!fd.ok()) {
        const int err = errno;
        report("[session_logger] Failed to write to " + quote_path(path) + ": " +
               os_error_text(err) + "\n");
        return;
    }
    std::string_view out = line;
    if (!ends_in_torn_line(fd.get())) {
        out.remove_prefix(1);
    }
    write_all(fd.get(), out);
    note_rewrite(path);
}

std::uint32_t SessionLogger::count_todays_pomodoros() const {
    std::lock_guard lock(file_lock_);
    std::uint32_t count = 0;
    std::uint32_t highest = 0;
    for (const SessionRecord& record : read_day_records(today_file())) {
        if (const auto* pomodoro = record.get_if<SessionRecord::Pomodoro>()) {
            ++count;
            highest = std::max(highest, pomodoro->pomodoro_number);
        } else if (const auto* start = record.get_if<SessionRecord::BreakStart>()) {
            highest = std::max(highest, start->pomodoro_number);
        }
        // A break-end counts no number of its own: the one that begins a day closes a break that
        // crossed midnight, whose pomodoro belongs to the day before.
    }
    return std::max(count, highest);
}

std::vector<SessionRecord> SessionLogger::read_records_for_date(std::string_view date) const {
    if (!is_date_argument(date)) {
        return {};
    }
    std::lock_guard lock(file_lock_);
    return read_day_records(sessions_dir_ / (std::string(date) + ".jsonl"));
}

Result<std::uint64_t> SessionLogger::clear_all_logs() const {
    std::lock_guard lock(file_lock_);
    DIR* dir = ::opendir(sessions_dir_.c_str());
    if (dir == nullptr) {
        return Error{"failed to read sessions dir: " + os_error_text(errno)};
    }
    std::uint64_t deleted = 0;
    std::optional<Error> failure;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!has_jsonl_extension(name) || !is_regular_entry(dir, entry)) {
            continue;
        }
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) != 0) {
            failure = Error{"failed to delete " + quote_path(sessions_dir_ / entry->d_name) + ": " +
                            os_error_text(errno)};
            break;
        }
        ++deleted;
        note_rewrite(sessions_dir_ / entry->d_name);
    }
    ::closedir(dir);
    if (failure) {
        return *failure;
    }
    return deleted;
}

std::uint64_t SessionLogger::write_generation(const std::filesystem::path& file) const {
    std::lock_guard lock(generations_mutex_);
    const auto it = generations_.find(file.string());
    return it == generations_.end() ? 0 : it->second;
}

void SessionLogger::note_rewrite(const std::filesystem::path& file) const {
    static std::atomic<std::uint64_t> writes{0};
    const std::uint64_t generation = ++writes;
    std::lock_guard lock(generations_mutex_);
    generations_.insert_or_assign(file.string(), generation);
}

std::vector<SessionRecord> SessionLogger::parse_day_text(std::string_view text) {
    std::vector<SessionRecord> records;
    records.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    read_lines(text, records);
    return records;
}

}  // namespace pondrik

#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/user_config.h"
#include "result.h"
#include "session_logger/session_record.h"
#include "time/local_time.h"

namespace pondrik {

// Owner of the day log: the folder "sessions" in the application data directory, one file per
// local day ("YYYY-MM-DD.jsonl"), one record per line. Every operation on day files holds
// `file_lock()` from start to end, so appends, reads, counts and deletions never interleave.
// While holding it the logger takes no other lock, so callers may hold locks of their own.
// All operations may be called from any thread; the lock works within this process only.
class SessionLogger {
public:
    // Creates `data_dir`/sessions when missing; a failure is reported on standard error and the
    // logger is built all the same (appends then fail one by one). The folder is created here only.
    explicit SessionLogger(std::filesystem::path data_dir);

    SessionLogger(const SessionLogger&) = delete;
    SessionLogger& operator=(const SessionLogger&) = delete;

    const std::filesystem::path& sessions_dir() const { return sessions_dir_; }

    // Held for each whole operation on day files; the retention sweep takes it for each day file it
    // rewrites.
    std::mutex& file_lock() const { return file_lock_; }

    // The day file of the local date now.
    std::filesystem::path today_file() const;

    // Appends the record and a line feed to the day file of the local date at the moment of the
    // append (not the date in the record's `ts`), creating the file when missing. The line goes out
    // in one write; a file whose last line was torn by a crash is first ended with a line feed, so
    // the new record stands on a line of its own. A file that cannot be opened is reported on
    // standard error and the record is lost; a failed write is dropped silently.
    void append(const SessionRecord& record) const;

    // Where today's pomodoro numbering stands: the highest number that today's pomodoro and break
    // records carry, or the number of today's pomodoro records when that is higher; 0 when there
    // is no file yet. A page that starts again numbers on above every number already written, even
    // when the day's first numbers were carried over from the day before.
    std::uint32_t count_todays_pomodoros() const;

    // Every line of `date`'s file that reads as a record, in file order; unreadable lines are
    // skipped. Empty, without touching the folder, unless `date` is ten characters each a digit
    // or "-"; empty when the file is missing or cannot be read.
    std::vector<SessionRecord> read_records_for_date(std::string_view date) const;

    // Deletes every regular file with the extension "jsonl" (symbolic links and folders stay, and
    // so do the retention marker and leftover temporary files) and answers how many went. Stops at
    // the first file that cannot be deleted: "failed to delete " + quoted path + ": " + error;
    // "failed to read sessions dir: " + error when the folder cannot be listed.
    Result<std::uint64_t> clear_all_logs() const;

    // A number for the day file `file` that changes with every write of it through the logger:
    // an append, a deletion, a rewrite reported by note_rewrite. 0 before the first such write.
    // The numbers come from one count for the whole process, so no two writes share one; a
    // reader that takes the number before it reads the file can tell whether it has read the
    // file as it now is, even where the file's size and modification time did not change.
    std::uint64_t write_generation(const std::filesystem::path& file) const;

    // Records a rewrite of the day file `file` made elsewhere under file_lock() (the retention
    // sweep's redaction).
    void note_rewrite(const std::filesystem::path& file) const;

    // The records of a day file's text: each line ("\n"-ended, a "\r" before it dropped) that
    // reads as a record, in order. Shared with the readers that hold the text already.
    static std::vector<SessionRecord> parse_day_text(std::string_view text);

private:
    std::filesystem::path sessions_dir_;
    mutable std::mutex file_lock_;
    mutable std::mutex generations_mutex_;
    mutable std::unordered_map<std::string, std::uint64_t> generations_;  // by the file's path
};

}  // namespace pondrik

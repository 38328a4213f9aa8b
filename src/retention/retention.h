#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "activity/recompute.h"
#include "config/config_manager.h"
#include "config/user_config.h"
#include "session_logger/session_logger.h"
#include "session_logger/session_record.h"
#include "time/local_time.h"

// Activity detail (window titles, full addresses) is kept for 30 days; older day files are
// rewritten once with that detail removed and their states fixed for good.
namespace pondrik {

// Day files dated strictly before today minus this many days are redacted.
inline constexpr int kRetentionDays = 30;

// An activity record without its title, its address cut down to scheme and host, its state
// derived anew and marked redacted. Other kinds and records already redacted come back unchanged.
SessionRecord redact_record(SessionRecord record, const UserConfig& config);

// Redacts the records of one day file as redact_record does. A day repeats the same observation
// (application, title, address, music) many times, so each one's state is derived only once.
// Holds a reference to `config`, which must outlive it.
class DayRedactor {
public:
    explicit DayRedactor(const UserConfig& config) : states_(config) {}

    SessionRecord redact(SessionRecord record);

    // Appends what one line of a day file (without its line feed) becomes: a line that reads as a
    // record is redacted and written back in the record writer's form, any other line stays as
    // it is.
    void redact_line(std::string_view line, std::string& out);

private:
    void redact_in_place(SessionRecord& record);

    StateRederiver states_;
    // What each address of the day becomes: a day repeats its addresses many times.
    std::unordered_map<std::string, std::optional<std::string>> addresses_;
    // Each line is read into this one record, so that its texts keep their buffers; the title
    // that redaction removes lends its buffer to the next one.
    SessionRecord line_record_;
    std::string spare_title_;
};

// What a redacted record keeps of an address: "scheme://host/", lower-cased, for http and https
// only, an IPv6 host in its brackets; none for any other scheme or when no host remains, or the
// host holds white space or other characters no host name has. Never any user information, port,
// path, ";" parameters, query or fragment.
std::optional<std::string> redacted_address(std::string_view url);

// Rewrites, through redact_record, each of `logger`'s day files dated before `cutoff` and after
// the date in the marker ".redacted_through" that an earlier sweep left, then moves the marker to
// the day before `cutoff`. Each day file is rewritten under the logger's file_lock(), through a
// temporary file renamed over it; the lock is free between day files. Answers how many files were
// rewritten; on the first failure the sweep stops, keeping what it rewrote, and the marker stays.
Result<std::uint64_t> redact_logs_before(SessionLogger& logger, const CivilDate& cutoff,
                                         const UserConfig& config);

// One sweep as of `today`: redacts the day files older than kRetentionDays and reports on standard
// error what it did ("[retention] redacted N day(s) of logs" or "[retention] sweep failed: ...").
void run_retention_sweep(const ConfigManager& config, SessionLogger& logger,
                         const CivilDate& today);

// The retention thread's body: a sweep at once, then one every six hours, measured from the end
// of one sweep to the start of the next. Never returns. `today` gives the local date of each sweep.
[[noreturn]] void retention_loop(std::shared_ptr<ConfigManager> config,
                                 std::shared_ptr<SessionLogger> logger,
                                 std::function<CivilDate()> today = {});

}  // namespace pondrik

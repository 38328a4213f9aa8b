#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "activity/recompute.h"
#include "config/config_manager.h"
#include "model/animation_state.h"
#include "result.h"
#include "session_logger/session_logger.h"
#include "session_logger/session_record.h"

// The pages' commands that write the pet page's outcomes into the day log and read a day back.
// Each record's "ts" is the local time of the call; the other members are stored as sent.

namespace pondrik {

void record_pomodoro(SessionLogger& logger, std::string start_ts, std::uint64_t duration_secs,
                     AnimationState primary_state, std::uint32_t pomodoro_number,
                     std::optional<std::string> focus_mode);
void record_break_start(SessionLogger& logger, std::uint32_t pomodoro_number,
                        AnimationState pre_break_state);
void record_break_end(SessionLogger& logger, std::uint32_t pomodoro_number,
                      std::uint64_t duration_secs);
void record_reflection(SessionLogger& logger, std::string pattern, std::string category,
                       std::uint64_t duration_secs, std::string rating);
// An absent kind is "typed".
void record_intent(SessionLogger& logger, std::uint32_t pomodoro_number, std::uint64_t elapsed_secs,
                   std::string text, AnimationState primary_state, std::optional<IntentKind> kind);

std::uint32_t get_todays_pomodoro_count(SessionLogger& logger);

// Where a break left open in today's file (a break-start without its break-end) ends.
enum class OpenBreakEnd {
    // The program quits now: the break ends now, with the time it really lasted.
    now,
    // The program starts again after it ended without closing the break: the break ends at the
    // last record written after it, at most a break's length (300 s) after it began.
    last_record,
};

// Writes the break-end of the break that today's file leaves open; nothing when none is.
void close_open_break(SessionLogger& logger, OpenBreakEnd end);

// Every readable record of the day, activity states derived anew with the current rules; empty
// for a date that is not ten digits and dashes, or a day without a file.
std::vector<SessionRecord> get_sessions_for_date(SessionLogger& logger, ConfigManager& config,
                                                 const std::string& date);

// The number of day files deleted, or the logger's error text.
Result<std::uint64_t> clear_session_logs(SessionLogger& logger);

}  // namespace pondrik

#include "commands/day_records.h"

#include <utility>

#include "activity/recompute.h"
#include "time/clock.h"
#include "time/rfc3339.h"

namespace pondrik {

void record_pomodoro(SessionLogger& logger, std::string start_ts, std::uint64_t duration_secs,
                     AnimationState primary_state, std::uint32_t pomodoro_number,
                     std::optional<std::string> focus_mode) {
    logger.append(SessionRecord{SessionRecord::Pomodoro{now_rfc3339_local(), std::move(start_ts),
                                                        duration_secs, primary_state,
                                                        pomodoro_number, std::move(focus_mode)}});
}

void record_break_start(SessionLogger& logger, std::uint32_t pomodoro_number,
                        AnimationState pre_break_state) {
    logger.append(SessionRecord{
        SessionRecord::BreakStart{now_rfc3339_local(), pomodoro_number, pre_break_state}});
}

void record_break_end(SessionLogger& logger, std::uint32_t pomodoro_number,
                      std::uint64_t duration_secs) {
    logger.append(SessionRecord{
        SessionRecord::BreakEnd{now_rfc3339_local(), pomodoro_number, duration_secs}});
}

void record_reflection(SessionLogger& logger, std::string pattern, std::string category,
                       std::uint64_t duration_secs, std::string rating) {
    logger.append(SessionRecord{SessionRecord::Reflection{now_rfc3339_local(), std::move(pattern),
                                                          std::move(category), duration_secs,
                                                          std::move(rating)}});
}

void record_intent(SessionLogger& logger, std::uint32_t pomodoro_number, std::uint64_t elapsed_secs,
                   std::string text, AnimationState primary_state, std::optional<IntentKind> kind) {
    logger.append(SessionRecord{SessionRecord::Intent{now_rfc3339_local(), pomodoro_number,
                                                      elapsed_secs, std::move(text), primary_state,
                                                      kind.value_or(IntentKind::Typed)}});
}

std::uint32_t get_todays_pomodoro_count(SessionLogger& logger) {
    return logger.count_todays_pomodoros();
}

namespace {

constexpr std::int64_t kBreakMs = 300'000;

std::optional<std::int64_t> millis_of(const std::string& ts) {
    const std::optional<Rfc3339Time> t = parse_rfc3339(ts);
    return t ? std::optional(t->unix_millis()) : std::nullopt;
}

}  // namespace

void close_open_break(SessionLogger& logger, OpenBreakEnd end) {
    const std::vector<SessionRecord> records =
        logger.read_records_for_date(logger.today_file().stem().string());
    const SessionRecord::BreakStart* open = nullptr;
    std::optional<std::int64_t> began;
    std::optional<std::int64_t> last;
    for (const SessionRecord& record : records) {
        if (const auto* start = record.get_if<SessionRecord::BreakStart>()) {
            open = start;
            began = millis_of(start->ts);
            last = began;
        } else if (const auto* ended = record.get_if<SessionRecord::BreakEnd>()) {
            if (open != nullptr && ended->pomodoro_number == open->pomodoro_number) {
                open = nullptr;
            }
        } else if (open != nullptr) {
            last = std::max(last.value_or(0), millis_of(record.ts()).value_or(0));
        }
    }
    if (open == nullptr || !began) {
        return;
    }
    const Instant now = now_instant();
    std::int64_t end_ms = now.secs * 1000 + now.nanos / 1'000'000;
    std::string ts = now_rfc3339_local();
    if (end == OpenBreakEnd::last_record) {
        end_ms = std::min(*last, *began + kBreakMs);
        const Instant at{end_ms / 1000, static_cast<std::uint32_t>(end_ms % 1000) * 1'000'000};
        ts = format_rfc3339_local(at).value_or(ts);
    }
    const auto secs =
        static_cast<std::uint64_t>((std::max<std::int64_t>(0, end_ms - *began) + 500) / 1000);
    logger.append(
        SessionRecord{SessionRecord::BreakEnd{std::move(ts), open->pomodoro_number, secs}});
}

std::vector<SessionRecord> get_sessions_for_date(SessionLogger& logger, ConfigManager& config,
                                                 const std::string& date) {
    return records_of_date(logger, config.get(), date);
}

Result<std::uint64_t> clear_session_logs(SessionLogger& logger) {
    return logger.clear_all_logs();
}

}  // namespace pondrik

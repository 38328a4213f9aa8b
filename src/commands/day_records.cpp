#include "commands/day_records.h"

#include <utility>

#include "commands/recompute.h"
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

std::vector<SessionRecord> records_of_date(const SessionLogger& logger, const UserConfig& config,
                                           std::string_view date) {
    std::vector<SessionRecord> records = logger.read_records_for_date(date);
    StateRederiver rederiver(config);
    for (SessionRecord& record : records) {
        rederiver.recompute(record);
    }
    return records;
}

std::vector<SessionRecord> get_sessions_for_date(SessionLogger& logger, ConfigManager& config,
                                                 const std::string& date) {
    return records_of_date(logger, config.get(), date);
}

Result<std::uint64_t> clear_session_logs(SessionLogger& logger) {
    return logger.clear_all_logs();
}

}  // namespace pondrik

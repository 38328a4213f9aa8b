#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/config_manager.h"
#include "insights/insights.h"
#include "json/record.h"
#include "llm/llm_helper.h"
#include "llm/protocol.h"
#include "session_logger/session_logger.h"

// The pages' language-model commands. Each answers null at once while the link is not attached
// (before reading any file) and otherwise passes the companion's text on untouched; every check
// and clean-up of that text is the link's.

namespace pondrik {

// The "args" of "summarize_takeaway", as the statistics page computes them.
struct TakeawayArgs {
    std::string period;               // "day" or "week"; any text is passed on
    std::optional<std::string> date;  // read only for the period "day"
    std::int64_t focus_delta_secs = 0;
    std::int64_t switches_delta = 0;
    std::int64_t current_focus_secs = 0;
    std::int64_t prior_focus_secs = 0;
    std::int64_t current_switches = 0;
    std::int64_t prior_switches = 0;
    std::optional<GoalFacts> goal;
};

std::optional<std::string> narrate_insights_for_date(SessionLogger& logger, ConfigManager& config,
                                                     LlmHelper& llm, const std::string& date);
std::optional<std::string> summarize_takeaway(SessionLogger& logger, ConfigManager& config,
                                              LlmHelper& llm, TakeawayArgs args);
std::optional<std::string> classify_site_with_llm(LlmHelper& llm, std::string domain,
                                                  std::optional<std::string> title);
std::optional<std::string> classify_app_with_llm(LlmHelper& llm, std::string bundle_id,
                                                 std::optional<std::string> title);
bool llm_is_available(LlmHelper& llm);
// A guess of the user's current task from today's last 15 to 60 minutes of activity (states as
// stored) and the day's last three intents. Writes "[suggest_intent] " lines to standard error.
std::optional<std::string> suggest_intent(SessionLogger& logger, LlmHelper& llm,
                                          std::optional<std::uint32_t> minutes_back);

// The companion's view of a day's insights; none when the day has none of them.
std::optional<NarrationInput> build_narration_input(const DayInsights& insights);

// The first `n` characters (code points) of `text`, with "…" appended when it had more.
std::string truncate_chars(std::string_view text, std::size_t n);

namespace json {
template <>
struct Record<TakeawayArgs> {
    static constexpr std::string_view name = "TakeawayArgs";
    static constexpr bool refuse_repeated_keys = true;
    static constexpr auto fields = std::make_tuple(
        field("period", &TakeawayArgs::period, kRequired), field("date", &TakeawayArgs::date),
        field("focusDeltaSecs", &TakeawayArgs::focus_delta_secs, kRequired),
        field("switchesDelta", &TakeawayArgs::switches_delta, kRequired),
        field("currentFocusSecs", &TakeawayArgs::current_focus_secs, kRequired),
        field("priorFocusSecs", &TakeawayArgs::prior_focus_secs, kRequired),
        field("currentSwitches", &TakeawayArgs::current_switches, kRequired),
        field("priorSwitches", &TakeawayArgs::prior_switches, kRequired),
        field("goal", &TakeawayArgs::goal));
};
}  // namespace json

}  // namespace pondrik

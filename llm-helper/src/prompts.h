#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records.h"

namespace pondrik::llm {

// An hour of the day as a 12-hour clock time: 0 gives "12:00 AM", 13 gives "1:00 PM".
std::string format_hour12(std::int64_t hour);

// Seconds as whole minutes, or hours and minutes from one hour on: "47m", "2h", "1h 5m".
std::string format_duration_min(std::int64_t secs);

std::string build_classify_site_prompt(std::string_view domain,
                                       const std::optional<std::string>& title);
std::string build_classify_app_prompt(std::string_view bundle_id,
                                      const std::optional<std::string>& title);
std::string build_intent_prompt(std::string_view activity);
std::string build_narration_prompt(const InsightsPayload& insights);
std::string build_takeaway_prompt(const TakeawayPayload& takeaway);
// Empty when there are no sources.
std::string build_distractions_prompt(const DistractionsPayload& distractions);

}  // namespace pondrik::llm

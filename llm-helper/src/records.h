#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondrik::llm {

// The records the main program sends, read in the companion's own types. Keys on the wire are the
// camelCase names in the comments; every integer is signed 64-bit.

struct InsightsPayload {
    struct Deep {
        std::string category;            // "category"
        std::int64_t duration_secs = 0;  // "durationSecs"
        std::int64_t start_hour = 0;     // "startHour"
    };
    struct Fragmented {
        std::int64_t hour = 0;          // "hour"
        std::int64_t switch_count = 0;  // "switchCount"
    };
    struct Rabbit {
        std::int64_t total_secs = 0;     // "totalSecs"
        std::int64_t episode_count = 0;  // "episodeCount"
    };
    std::optional<Deep> deepest;
    std::optional<Fragmented> fragmented;
    std::optional<Rabbit> rabbit;
};

struct GoalMetricPayload {
    std::int64_t current = 0;
    std::int64_t target = 0;
    bool met = false;
};

struct GoalFactsPayload {
    std::optional<GoalMetricPayload> focus;
    std::optional<GoalMetricPayload> switches;
    std::optional<GoalMetricPayload> distracting;
};

struct TakeawayPayload {
    std::string period;
    std::int64_t focus_delta_secs = 0;    // "focusDeltaSecs"
    std::int64_t switches_delta = 0;      // "switchesDelta"
    std::int64_t current_focus_secs = 0;  // "currentFocusSecs"
    std::int64_t prior_focus_secs = 0;    // "priorFocusSecs"
    std::int64_t current_switches = 0;    // "currentSwitches"
    std::int64_t prior_switches = 0;      // "priorSwitches"
    std::optional<InsightsPayload> insights;
    std::optional<GoalFactsPayload> goal;
};

struct DistractionSourcePayload {
    std::string name;
    std::int64_t total_mins = 0;    // "totalMins"
    std::int64_t sessions = 0;      // "sessions"
    std::int64_t peak_hour = 0;     // "peakHour"
    std::int64_t days_present = 0;  // "daysPresent"
};

struct DistractionsPayload {
    std::int64_t window_days = 0;  // "windowDays"
    std::int64_t total_mins = 0;   // "totalMins"
    std::vector<DistractionSourcePayload> sources;
};

struct Request {
    std::int64_t id = 0;
    std::string op;
    std::optional<std::string> domain;
    std::optional<std::string> title;
    std::optional<std::string> bundle_id;  // "bundleId"
    std::optional<InsightsPayload> insights;
    std::optional<std::string> activity_summary;  // "activitySummary"
    std::optional<TakeawayPayload> takeaway;
    std::optional<DistractionsPayload> distractions;
};

struct Response {
    std::int64_t id = 0;
    std::optional<std::string> result;
    std::optional<std::string> category;
    std::optional<std::string> narration;
    std::optional<std::string> error;
};

// One request line as a Request, or nothing when the line does not read as one: not JSON, not an
// object, "id" or "op" missing or of the wrong type, a present member of the wrong type, or a
// nested record without one of its required members. Unknown keys are skipped and null counts as
// absent.
std::optional<Request> decode_request(std::string_view line);

// The compact JSON text of an answer, without the line feed; nothing when it cannot be encoded
// (a text that is not valid UTF-8).
std::optional<std::string> encode_response(const Response& response);

}  // namespace pondrik::llm

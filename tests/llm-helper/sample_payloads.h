#pragma once

// The worked examples of the prompt builders: payloads and the prompts they must give.

#include "records.h"

namespace pondrik::llm::testing {

inline InsightsPayload sample_insights() {
    InsightsPayload insights;
    insights.deepest = InsightsPayload::Deep{"coding", 2820, 10};
    insights.fragmented = InsightsPayload::Fragmented{14, 31};
    return insights;
}

inline constexpr const char* kSampleInsightsPrompt =
    "Longest deep coding session: 47m starting around 10:00 AM. Most fragmented hour: 2:00 PM with "
    "31 app switches.";

inline TakeawayPayload sample_day_takeaway() {
    TakeawayPayload t;
    t.period = "day";
    t.focus_delta_secs = 2700;
    t.current_focus_secs = 7500;
    t.prior_focus_secs = 4800;
    t.switches_delta = -12;
    t.current_switches = 30;
    t.prior_switches = 42;
    return t;
}

inline constexpr const char* kSampleDayTakeawayPrompt =
    "Focus today so far: 2h 5m \u2014 that's 45m more focus than by this time yesterday (you had "
    "1h 20m then) [better]. App switches today so far: 30 \u2014 that's 12 fewer app switches "
    "than by this time yesterday (you had 42 then) [better \u2014 fewer distractions].";

inline DistractionsPayload sample_distractions() {
    return DistractionsPayload{7, 135, {{"YouTube", 95, 9, 21, 5}, {"Reddit", 40, 6, 13, 2}}};
}

inline constexpr const char* kSampleDistractionsPrompt =
    "The user's single biggest recurring distraction over the last 7 days is YouTube: 1h 35m "
    "total, on 5 of the 7 days (a recurring habit), usually around 9:00 PM. Smaller ones: Reddit "
    "(40m). Write ONE warm, gentle sentence about YouTube specifically \u2014 name YouTube and "
    "mention the time of day. Never scold.";

}  // namespace pondrik::llm::testing

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/record.h"
#include "llm/distractions_input.h"

// The records of the conversation with the companion program: one request line written, one
// answer line read. Members are written in declared order and an absent one is left out; the
// companion declares the same keys.

namespace pondrik {

struct NarrationDeep {
    std::string category;  // "coding", "writing" or "reading"
    std::int64_t duration_secs = 0;
    std::int64_t start_hour = 0;  // local hour 0 to 23
    friend bool operator==(const NarrationDeep&, const NarrationDeep&) = default;
};

struct NarrationFragmented {
    std::int64_t hour = 0;
    std::int64_t switch_count = 0;
    friend bool operator==(const NarrationFragmented&, const NarrationFragmented&) = default;
};

struct NarrationRabbit {
    std::int64_t total_secs = 0;
    std::int64_t episode_count = 0;
    friend bool operator==(const NarrationRabbit&, const NarrationRabbit&) = default;
};

// A day's insights as the companion narrates them.
struct NarrationInput {
    std::optional<NarrationDeep> deepest;
    std::optional<NarrationFragmented> fragmented;
    std::optional<NarrationRabbit> rabbit;
    friend bool operator==(const NarrationInput&, const NarrationInput&) = default;
};

// Units: seconds for focus and distracting, app switches per hour for switches.
struct GoalMetric {
    std::int64_t current = 0;
    std::int64_t target = 0;
    bool met = false;
    friend bool operator==(const GoalMetric&, const GoalMetric&) = default;
};

struct GoalFacts {
    std::optional<GoalMetric> focus;
    std::optional<GoalMetric> switches;
    std::optional<GoalMetric> distracting;
    friend bool operator==(const GoalFacts&, const GoalFacts&) = default;
};

// The current period against the same point of the previous one.
struct TakeawayInput {
    std::string period;
    std::int64_t focus_delta_secs = 0;
    std::int64_t switches_delta = 0;
    std::int64_t current_focus_secs = 0;
    std::int64_t prior_focus_secs = 0;
    std::int64_t current_switches = 0;
    std::int64_t prior_switches = 0;
    std::optional<NarrationInput> insights;
    std::optional<GoalFacts> goal;
    friend bool operator==(const TakeawayInput&, const TakeawayInput&) = default;
};

struct LlmRequest {
    std::int64_t id = 0;
    std::string op;
    std::optional<std::string> domain;
    std::optional<std::string> title;
    std::optional<std::string> bundle_id;
    std::optional<NarrationInput> insights;
    std::optional<std::string> activity_summary;
    std::optional<TakeawayInput> takeaway;
    std::optional<DistractionsInput> distractions;
};

struct LlmResponse {
    std::int64_t id = 0;
    std::optional<std::string> result;
    std::optional<std::string> category;
    std::optional<std::string> narration;
    std::optional<std::string> error;
    friend bool operator==(const LlmResponse&, const LlmResponse&) = default;
};

namespace json {
template <>
struct Record<NarrationDeep> {
    static constexpr std::string_view name = "NarrationDeep";
    static constexpr auto fields =
        std::make_tuple(field("category", &NarrationDeep::category, kRequired),
                        field("durationSecs", &NarrationDeep::duration_secs, kRequired),
                        field("startHour", &NarrationDeep::start_hour, kRequired));
};

template <>
struct Record<NarrationFragmented> {
    static constexpr std::string_view name = "NarrationFragmented";
    static constexpr auto fields =
        std::make_tuple(field("hour", &NarrationFragmented::hour, kRequired),
                        field("switchCount", &NarrationFragmented::switch_count, kRequired));
};

template <>
struct Record<NarrationRabbit> {
    static constexpr std::string_view name = "NarrationRabbit";
    static constexpr auto fields =
        std::make_tuple(field("totalSecs", &NarrationRabbit::total_secs, kRequired),
                        field("episodeCount", &NarrationRabbit::episode_count, kRequired));
};

template <>
struct Record<NarrationInput> {
    static constexpr std::string_view name = "NarrationInput";
    static constexpr auto fields = std::make_tuple(field("deepest", &NarrationInput::deepest),
                                                   field("fragmented", &NarrationInput::fragmented),
                                                   field("rabbit", &NarrationInput::rabbit));
};

template <>
struct Record<GoalMetric> {
    static constexpr std::string_view name = "GoalMetric";
    static constexpr bool refuse_repeated_keys = true;
    static constexpr auto fields = std::make_tuple(
        field("current", &GoalMetric::current, kRequired),
        field("target", &GoalMetric::target, kRequired), field("met", &GoalMetric::met, kRequired));
};

template <>
struct Record<GoalFacts> {
    static constexpr std::string_view name = "GoalFacts";
    static constexpr bool refuse_repeated_keys = true;
    static constexpr auto fields =
        std::make_tuple(field("focus", &GoalFacts::focus), field("switches", &GoalFacts::switches),
                        field("distracting", &GoalFacts::distracting));
};

template <>
struct Record<TakeawayInput> {
    static constexpr std::string_view name = "TakeawayInput";
    static constexpr auto fields = std::make_tuple(
        field("period", &TakeawayInput::period, kRequired),
        field("focusDeltaSecs", &TakeawayInput::focus_delta_secs, kRequired),
        field("switchesDelta", &TakeawayInput::switches_delta, kRequired),
        field("currentFocusSecs", &TakeawayInput::current_focus_secs, kRequired),
        field("priorFocusSecs", &TakeawayInput::prior_focus_secs, kRequired),
        field("currentSwitches", &TakeawayInput::current_switches, kRequired),
        field("priorSwitches", &TakeawayInput::prior_switches, kRequired),
        field("insights", &TakeawayInput::insights), field("goal", &TakeawayInput::goal));
};

template <>
struct Record<LlmRequest> {
    static constexpr std::string_view name = "Request";
    static constexpr auto fields = std::make_tuple(
        field("id", &LlmRequest::id, kRequired), field("op", &LlmRequest::op, kRequired),
        field("domain", &LlmRequest::domain), field("title", &LlmRequest::title),
        field("bundleId", &LlmRequest::bundle_id), field("insights", &LlmRequest::insights),
        field("activitySummary", &LlmRequest::activity_summary),
        field("takeaway", &LlmRequest::takeaway), field("distractions", &LlmRequest::distractions));
};

template <>
struct Record<LlmResponse> {
    static constexpr std::string_view name = "Response";
    static constexpr auto fields = std::make_tuple(
        field("id", &LlmResponse::id, kRequired), field("result", &LlmResponse::result),
        field("category", &LlmResponse::category), field("narration", &LlmResponse::narration),
        field("error", &LlmResponse::error));
};
}  // namespace json

}  // namespace pondrik

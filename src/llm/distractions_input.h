#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "json/record.h"

// The weekly distraction facts sent to the companion for its one-sentence narration.

namespace pondrik {

struct DistractionFact {
    std::string name;
    std::uint64_t total_mins = 0;
    std::uint32_t sessions = 0;
    std::uint8_t peak_hour = 0;
    std::uint32_t days_present = 0;
    friend bool operator==(const DistractionFact&, const DistractionFact&) = default;
};

struct DistractionsInput {
    std::uint32_t window_days = 0;
    std::uint64_t total_mins = 0;
    std::vector<DistractionFact> sources;  // largest first; may be empty
    friend bool operator==(const DistractionsInput&, const DistractionsInput&) = default;
};

// Asks the language-model link for the narration of the facts; none when the link is detached,
// slow or gives nothing. May block for the link's timeout. An empty function stands for a
// detached link.
using DistractionNarrator = std::function<std::optional<std::string>(const DistractionsInput&)>;

namespace json {
template <>
struct Record<DistractionFact> {
    static constexpr std::string_view name = "DistractionFact";
    static constexpr auto fields =
        std::make_tuple(field("name", &DistractionFact::name, kRequired),
                        field("totalMins", &DistractionFact::total_mins, kRequired),
                        field("sessions", &DistractionFact::sessions, kRequired),
                        field("peakHour", &DistractionFact::peak_hour, kRequired),
                        field("daysPresent", &DistractionFact::days_present, kRequired));
};

template <>
struct Record<DistractionsInput> {
    static constexpr std::string_view name = "DistractionsInput";
    static constexpr auto fields =
        std::make_tuple(field("windowDays", &DistractionsInput::window_days, kRequired),
                        field("totalMins", &DistractionsInput::total_mins, kRequired),
                        field("sources", &DistractionsInput::sources, kRequired));
};
}  // namespace json

}  // namespace pondrik

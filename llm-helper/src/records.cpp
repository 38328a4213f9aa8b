#include "records.h"

#include <cstddef>
#include <limits>
#include <nlohmann/json.hpp>

namespace pondrik::llm {
namespace {

using nlohmann::json;

// Deeper than anything the main program sends by far; it keeps a hostile line from building
// millions of nested values before the request is rejected.
constexpr std::size_t kMaxDepth = 127;

// Walks the line once without building anything and stops at the first syntax error or at a nesting
// deeper than kMaxDepth.
class DepthCheck : public nlohmann::json_sax<json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return ++depth_ <= kMaxDepth; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return --depth_, true; }
    bool start_array(std::size_t) override { return ++depth_ <= kMaxDepth; }
    bool end_array() override { return --depth_, true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    std::size_t depth_ = 0;
};

struct Unreadable {};

// A member that is absent or null counts as absent.
const json* member(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

const json& required(const json& object, const char* key) {
    const json* value = member(object, key);
    if (value == nullptr) {
        throw Unreadable{};
    }
    return *value;
}

std::int64_t as_int(const json& value) {
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw Unreadable{};
        }
        return static_cast<std::int64_t>(n);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    throw Unreadable{};
}

std::string as_string(const json& value) {
    if (!value.is_string()) {
        throw Unreadable{};
    }
    return value.get<std::string>();
}

const json& as_object(const json& value) {
    if (!value.is_object()) {
        throw Unreadable{};
    }
    return value;
}

std::int64_t required_int(const json& object, const char* key) {
    return as_int(required(object, key));
}

std::string required_string(const json& object, const char* key) {
    return as_string(required(object, key));
}

std::optional<std::string> optional_string(const json& object, const char* key) {
    const json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return as_string(*value);
}

// Reads an optional nested record with `read` when the member is present.
template <typename Reader>
auto optional_record(const json& object, const char* key, Reader read)
    -> std::optional<decltype(read(object))> {
    const json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return read(as_object(*value));
}

InsightsPayload read_insights(const json& object) {
    InsightsPayload insights;
    insights.deepest = optional_record(object, "deepest", [](const json& o) {
        return InsightsPayload::Deep{required_string(o, "category"),
                                     required_int(o, "durationSecs"), required_int(o, "startHour")};
    });
    insights.fragmented = optional_record(object, "fragmented", [](const json& o) {
        return InsightsPayload::Fragmented{required_int(o, "hour"), required_int(o, "switchCount")};
    });
    insights.rabbit = optional_record(object, "rabbit", [](const json& o) {
        return InsightsPayload::Rabbit{required_int(o, "totalSecs"),
                                       required_int(o, "episodeCount")};
    });
    return insights;
}

GoalMetricPayload read_goal_metric(const json& object) {
    const json& met = required(object, "met");
    if (!met.is_boolean()) {
        throw Unreadable{};
    }
    return GoalMetricPayload{required_int(object, "current"), required_int(object, "target"),
                             met.get<bool>()};
}

GoalFactsPayload read_goal_facts(const json& object) {
    GoalFactsPayload goal;
    goal.focus = optional_record(object, "focus", read_goal_metric);
    goal.switches = optional_record(object, "switches", read_goal_metric);
    goal.distracting = optional_record(object, "distracting", read_goal_metric);
    return goal;
}

TakeawayPayload read_takeaway(const json& object) {
    TakeawayPayload takeaway;
    takeaway.period = required_string(object, "period");
    takeaway.focus_delta_secs = required_int(object, "focusDeltaSecs");
    takeaway.switches_delta = required_int(object, "switchesDelta");
    takeaway.current_focus_secs = required_int(object, "currentFocusSecs");
    takeaway.prior_focus_secs = required_int(object, "priorFocusSecs");
    takeaway.current_switches = required_int(object, "currentSwitches");
    takeaway.prior_switches = required_int(object, "priorSwitches");
    takeaway.insights = optional_record(object, "insights", read_insights);
    takeaway.goal = optional_record(object, "goal", read_goal_facts);
    return takeaway;
}

DistractionsPayload read_distractions(const json& object) {
    DistractionsPayload distractions;
    distractions.window_days = required_int(object, "windowDays");
    distractions.total_mins = required_int(object, "totalMins");
    const json& sources = required(object, "sources");
    if (!sources.is_array()) {
        throw Unreadable{};
    }
    for (const json& item : sources) {
        const json& source = as_object(item);
        distractions.sources.push_back(DistractionSourcePayload{
            required_string(source, "name"), required_int(source, "totalMins"),
            required_int(source, "sessions"), required_int(source, "peakHour"),
            required_int(source, "daysPresent")});
    }
    return distractions;
}

Request read_request(const json& object) {
    Request request;
    request.id = required_int(object, "id");
    request.op = required_string(object, "op");
    request.domain = optional_string(object, "domain");
    request.title = optional_string(object, "title");
    request.bundle_id = optional_string(object, "bundleId");
    request.insights = optional_record(object, "insights", read_insights);
    request.activity_summary = optional_string(object, "activitySummary");
    request.takeaway = optional_record(object, "takeaway", read_takeaway);
    request.distractions = optional_record(object, "distractions", read_distractions);
    return request;
}

}  // namespace

std::optional<Request> decode_request(std::string_view line) {
    DepthCheck check;
    if (!json::sax_parse(line, &check)) {
        return std::nullopt;
    }
    json value = json::parse(line, nullptr, false);
    if (!value.is_object()) {
        return std::nullopt;
    }
    try {
        return read_request(value);
    } catch (const Unreadable&) {
        return std::nullopt;
    }
}

std::optional<std::string> encode_response(const Response& response) {
    nlohmann::ordered_json object;
    object["id"] = response.id;
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"result", &response.result},
        {"category", &response.category},
        {"narration", &response.narration},
        {"error", &response.error},
    };
    for (const auto& [key, text] : texts) {
        if (text->has_value()) {
            object[key] = **text;
        }
    }
    try {
        return object.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace pondrik::llm

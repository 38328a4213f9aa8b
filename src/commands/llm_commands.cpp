#include "commands/llm_commands.h"
#include "text/trim.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "commands/day_records.h"
#include "text/error_text.h"
#include "text/lower.h"
#include "time/clock.h"
#include "time/local_time.h"
#include "time/rfc3339.h"

namespace pondrik {
namespace {

void write_stderr(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// Single quotes doubled, so that a title cannot close the quotes around it.
std::string double_quotes(std::string_view text) {
    std::string out;
    for (char c : text) {
        out.push_back(c);
        if (c == '\'') {
            out.push_back('\'');
        }
    }
    return out;
}

// The activity label of a state; none for the states that are never counted.
std::optional<std::string_view> activity_label(AnimationState state) {
    switch (state) {
        case AnimationState::Idle:
        case AnimationState::Music:
        case AnimationState::IdleMusic:
        case AnimationState::Sleeping:
            return std::nullopt;
        case AnimationState::Coding:
        case AnimationState::CodingMusic:
            return "coding";
        case AnimationState::Browsing:
            return "browsing";
        case AnimationState::Chatting:
            return "chatting";
        case AnimationState::Writing:
        case AnimationState::WritingMusic:
            return "writing";
        case AnimationState::Reading:
        case AnimationState::ReadingMusic:
            return "reading";
        case AnimationState::WorkChat:
            return "in work chat";
        case AnimationState::VideoCall:
            return "in a video call";
        case AnimationState::Social:
            return "on social media";
        case AnimationState::Entertainment:
            return "watching media";
        case AnimationState::Email:
            return "doing email";
    }
    return std::nullopt;
}

// The web host of an http(s) address, else the last part of the application's identifier.
std::string activity_key(const SessionRecord::Activity& activity) {
    if (activity.browser_url) {
        const std::string lower = to_lower(*activity.browser_url);
        std::string_view rest;
        if (lower.starts_with("https://")) {
            rest = std::string_view(*activity.browser_url).substr(8);
        } else if (lower.starts_with("http://")) {
            rest = std::string_view(*activity.browser_url).substr(7);
        }
        rest = rest.substr(0, rest.find('/'));
        rest = rest.substr(0, rest.find(':'));
        std::string host = to_lower(trim_unicode(rest));
        if (!host.empty()) {
            return host;
        }
    }
    if (!activity.bundle_id) {
        return "unknown";
    }
    const std::size_t dot = activity.bundle_id->rfind('.');
    return dot == std::string::npos ? *activity.bundle_id : activity.bundle_id->substr(dot + 1);
}

std::string duration_text(std::int64_t secs) {
    if (secs < 60) {
        return std::to_string(secs) + "s";
    }
    return std::to_string((secs + 30) / 60) + " min";
}

std::int64_t millis_of(const Instant& instant) {
    return instant.secs * 1000 + instant.nanos / 1000000;
}

struct ActivityGroup {
    std::string label;
    std::string key;
    std::int64_t total_secs = 0;
    std::optional<std::string> title;
};

// The activity lines of the window, largest total first, at most ten.
std::vector<std::string> activity_lines(const std::vector<SessionRecord>& records,
                                        std::int64_t cutoff_ms) {
    struct Entry {
        const SessionRecord::Activity* activity;
        std::int64_t ms;
    };
    std::vector<Entry> entries;
    for (const SessionRecord& record : records) {
        const auto* activity = record.get_if<SessionRecord::Activity>();
        if (activity == nullptr) {
            continue;
        }
        const std::optional<Rfc3339Time> ts = parse_rfc3339(activity->ts);
        if (ts && ts->unix_millis() >= cutoff_ms) {
            entries.push_back({activity, ts->unix_millis()});
        }
    }
    const std::int64_t end_ms = millis_of(now_instant());
    std::vector<ActivityGroup> groups;
    std::map<std::pair<std::string, std::string>, std::size_t> index;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::int64_t next_ms = i + 1 < entries.size() ? entries[i + 1].ms : end_ms;
        const std::int64_t length = (next_ms - entries[i].ms) / 1000;
        const std::optional<std::string_view> label = activity_label(entries[i].activity->state);
        if (length <= 0 || !label) {
            continue;
        }
        auto pair = std::make_pair(std::string(*label), activity_key(*entries[i].activity));
        auto [it, added] = index.try_emplace(pair, groups.size());
        if (added) {
            groups.push_back({pair.first, pair.second, 0, std::nullopt});
        }
        ActivityGroup& group = groups[it->second];
        group.total_secs += std::min<std::int64_t>(length, 120);
        const std::optional<std::string>& title = entries[i].activity->window_title;
        if (title && !title->empty()) {
            group.title = *title;
        }
    }
    std::stable_sort(
        groups.begin(), groups.end(),
        [](const ActivityGroup& a, const ActivityGroup& b) { return a.total_secs > b.total_secs; });
    if (groups.size() > 10) {
        groups.resize(10);
    }
    std::vector<std::string> lines;
    for (const ActivityGroup& group : groups) {
        std::string line =
            "- " + duration_text(group.total_secs) + " " + group.label + " (" + group.key + ")";
        if (group.title) {
            line +=
                " \u2014 '" + double_quotes(truncate_chars(trim_unicode(*group.title), 100)) + "'";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        if (!out.empty()) {
            out.push_back('\n');
        }
        out += line;
    }
    return out;
}

}  // namespace

std::optional<NarrationInput> build_narration_input(const DayInsights& insights) {
    NarrationInput input;
    if (const auto& deep = insights.longest_deep_session) {
        std::int64_t hour = 0;
        if (const std::optional<Rfc3339Time> start = parse_rfc3339(deep->start_ts)) {
            if (const std::optional<int> offset = utc_offset_at(start->instant.secs)) {
                const std::int64_t local = start->instant.secs + *offset;
                hour = ((local % 86400) + 86400) % 86400 / 3600;
            }
        }
        input.deepest =
            NarrationDeep{std::string(kDeepCategoryNames[static_cast<std::size_t>(deep->category)]),
                          static_cast<std::int64_t>(deep->duration_secs), hour};
    }
    if (const auto& hour = insights.most_fragmented_hour) {
        input.fragmented = NarrationFragmented{hour->hour, hour->switch_count};
    }
    if (const auto& rabbit = insights.rabbit_holes) {
        input.rabbit =
            NarrationRabbit{static_cast<std::int64_t>(rabbit->total_secs), rabbit->episode_count};
    }
    if (!input.deepest && !input.fragmented && !input.rabbit) {
        return std::nullopt;
    }
    return input;
}

std::string truncate_chars(std::string_view text, std::size_t n) {
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    for (std::size_t count = 0; count < n && i < length; ++count) {
        U8_FWD_1(text.data(), i, length);
    }
    if (i >= length) {
        return std::string(text);
    }
    return std::string(text.substr(0, static_cast<std::size_t>(i))) + "\u2026";
}

std::optional<std::string> narrate_insights_for_date(SessionLogger& logger, ConfigManager& config,
                                                     LlmHelper& llm, const std::string& date) {
    if (!llm.available()) {
        return std::nullopt;
    }
    std::optional<NarrationInput> input =
        build_narration_input(compute_insights(records_of_date(logger, config.get(), date)));
    if (!input) {
        return std::nullopt;
    }
    return llm.narrate_insights(std::move(*input));
}

std::optional<std::string> summarize_takeaway(SessionLogger& logger, ConfigManager& config,
                                              LlmHelper& llm, TakeawayArgs args) {
    if (!llm.available()) {
        return std::nullopt;
    }
    TakeawayInput input;
    if (args.period == "day" && args.date) {
        input.insights = build_narration_input(
            compute_insights(records_of_date(logger, config.get(), *args.date)));
    }
    input.period = std::move(args.period);
    input.focus_delta_secs = args.focus_delta_secs;
    input.switches_delta = args.switches_delta;
    input.current_focus_secs = args.current_focus_secs;
    input.prior_focus_secs = args.prior_focus_secs;
    input.current_switches = args.current_switches;
    input.prior_switches = args.prior_switches;
    input.goal = std::move(args.goal);
    return llm.summarize_takeaway(std::move(input));
}

std::optional<std::string> classify_site_with_llm(LlmHelper& llm, std::string domain,
                                                  std::optional<std::string> title) {
    if (!llm.available()) {
        return std::nullopt;
    }
    return llm.classify_site(std::move(domain), std::move(title));
}

std::optional<std::string> classify_app_with_llm(LlmHelper& llm, std::string bundle_id,
                                                 std::optional<std::string> title) {
    if (!llm.available()) {
        return std::nullopt;
    }
    return llm.classify_app(std::move(bundle_id), std::move(title));
}

bool llm_is_available(LlmHelper& llm) {
    return llm.available();
}

std::optional<std::string> suggest_intent(SessionLogger& logger, LlmHelper& llm,
                                          std::optional<std::uint32_t> minutes_back) {
    if (!llm.available()) {
        write_stderr("[suggest_intent] LLM unavailable \u2014 skipping\n");
        return std::nullopt;
    }
    const Instant now = now_instant();
    const std::vector<SessionRecord> records = logger.read_records_for_date(today_local_date());
    const std::uint32_t minutes = std::clamp<std::uint32_t>(minutes_back.value_or(15), 15, 60);
    const std::int64_t cutoff_ms = millis_of(now) - std::int64_t{minutes} * 60'000;

    const std::vector<std::string> activity = activity_lines(records, cutoff_ms);
    if (activity.empty()) {
        write_stderr("[suggest_intent] empty activity summary \u2014 returning None\n");
        return std::nullopt;
    }
    std::vector<std::string> intents;
    for (const SessionRecord& record : records) {
        const auto* intent = record.get_if<SessionRecord::Intent>();
        if (intent == nullptr) {
            continue;
        }
        const std::string_view text = trim_unicode(intent->text);
        if (!text.empty()) {
            intents.push_back("- " + double_quotes(truncate_chars(text, 120)));
        }
    }
    if (intents.size() > 3) {
        intents.erase(intents.begin(), intents.end() - 3);
    }
    std::string summary;
    if (!intents.empty()) {
        summary = "Earlier today you noted you were working on:\n" + join_lines(intents) + "\n\n";
    }
    summary += "Recent activity:\n" + join_lines(activity);

    write_stderr("[suggest_intent] minutes=" + std::to_string(minutes) + " records=" +
                 std::to_string(records.size()) + "\n--- summary ---\n" + summary + "\n---\n");
    std::optional<std::string> result = llm.suggest_intent(summary);
    write_stderr("[suggest_intent] LLM result: " +
                 (result ? "Some(" + quote_path(*result) + ")" : std::string("None")) + "\n");
    return result;
}

}  // namespace pondrik

#include "prompts.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace pondrik::llm {
namespace {

// The builders take whatever numbers arrive; these keep far-out values from overflowing.
std::int64_t minutes_to_secs(std::int64_t mins) {
    std::int64_t secs = 0;
    if (__builtin_mul_overflow(mins, 60, &secs)) {
        return mins < 0 ? std::numeric_limits<std::int64_t>::min()
                        : std::numeric_limits<std::int64_t>::max();
    }
    return secs;
}

std::int64_t negated(std::int64_t n) {
    return n == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max()
                                                         : -n;
}

// The magnitude of a negative count, exact even for the smallest value.
std::string magnitude(std::int64_t n) {
    return std::to_string(std::uint64_t{0} - static_cast<std::uint64_t>(n));
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out.append(separator);
        }
        out.append(parts[i]);
    }
    return out;
}

std::string quoted_for_classify(std::string_view text) {
    std::string out;
    for (char c : text) {
        out.push_back(c);
        if (c == '\'') {
            out.push_back('\'');
        }
    }
    return out;
}

std::string classify_prompt(std::string_view first_label, std::string_view first,
                            std::string_view title_label, const std::optional<std::string>& title) {
    std::string prompt = std::string(first_label) + ": '" + quoted_for_classify(first) + "'";
    if (title) {
        prompt += "\n" + std::string(title_label) + ": '" + quoted_for_classify(*title) + "'";
    }
    return prompt + "\n\nCategory:";
}

std::string met_tag(const GoalMetricPayload& metric) {
    return metric.met ? "[met]" : "[not met]";
}

}  // namespace

std::string format_hour12(std::int64_t hour) {
    std::int64_t r = hour % 12;
    if (r == 0) {
        r = 12;
    }
    return std::to_string(r) + ":00 " + (hour < 12 ? "AM" : "PM");
}

std::string format_duration_min(std::int64_t secs) {
    std::int64_t minutes = secs / 60;
    if (secs < 3600) {
        return std::to_string(minutes) + "m";
    }
    std::int64_t hours = minutes / 60;
    std::int64_t rest = minutes % 60;
    if (rest == 0) {
        return std::to_string(hours) + "h";
    }
    return std::to_string(hours) + "h " + std::to_string(rest) + "m";
}

std::string build_classify_site_prompt(std::string_view domain,
                                       const std::optional<std::string>& title) {
    return classify_prompt("Domain", domain, "Page title", title);
}

std::string build_classify_app_prompt(std::string_view bundle_id,
                                      const std::optional<std::string>& title) {
    return classify_prompt("Linux app id", bundle_id, "Window title", title);
}

std::string build_intent_prompt(std::string_view activity) {
    return std::string(activity) + "\n\nWhat are you likely working on right now?";
}

std::string build_narration_prompt(const InsightsPayload& insights) {
    std::vector<std::string> sentences;
    if (const auto& deep = insights.deepest) {
        sentences.push_back("Longest deep " + deep->category +
                            " session: " + format_duration_min(deep->duration_secs) +
                            " starting around " + format_hour12(deep->start_hour) + ".");
    }
    if (const auto& fragmented = insights.fragmented) {
        sentences.push_back("Most fragmented hour: " + format_hour12(fragmented->hour) + " with " +
                            std::to_string(fragmented->switch_count) + " app switches.");
    }
    if (const auto& rabbit = insights.rabbit) {
        std::string episodes = rabbit->episode_count == 1
                                   ? "1 episode"
                                   : std::to_string(rabbit->episode_count) + " episodes";
        sentences.push_back("Browser drift: " + format_duration_min(rabbit->total_secs) +
                            " across " + episodes + ".");
    }
    if (sentences.empty()) {
        return "Not much logged yet today.";
    }
    return join(sentences, " ");
}

std::string build_takeaway_prompt(const TakeawayPayload& t) {
    const bool week = t.period == "week";
    const std::string period = week ? "this week" : "today";
    const std::string reference = week ? "by this point last week" : "by this time yesterday";
    std::vector<std::string> sentences;

    std::string focus_change, focus_tag;
    if (t.focus_delta_secs >= 1) {
        focus_change = format_duration_min(t.focus_delta_secs) + " more focus";
        focus_tag = "[better]";
    } else if (t.focus_delta_secs == 0) {
        focus_change = "about the same focus";
        focus_tag = "[neutral]";
    } else {
        focus_change = format_duration_min(negated(t.focus_delta_secs)) + " less focus";
        focus_tag = "[worse]";
    }
    sentences.push_back("Focus " + period +
                        " so far: " + format_duration_min(t.current_focus_secs) +
                        " \u2014 that's " + focus_change + " than " + reference + " (you had " +
                        format_duration_min(t.prior_focus_secs) + " then) " + focus_tag + ".");

    std::string switch_change, switch_tag;
    if (t.switches_delta >= 1) {
        switch_change = std::to_string(t.switches_delta) + " more app switches";
        switch_tag = "[worse \u2014 more distraction]";
    } else if (t.switches_delta == 0) {
        switch_change = "about the same app switches";
        switch_tag = "[neutral]";
    } else {
        switch_change = magnitude(t.switches_delta) + " fewer app switches";
        switch_tag = "[better \u2014 fewer distractions]";
    }
    sentences.push_back("App switches " + period +
                        " so far: " + std::to_string(t.current_switches) + " \u2014 that's " +
                        switch_change + " than " + reference + " (you had " +
                        std::to_string(t.prior_switches) + " then) " + switch_tag + ".");

    if (t.insights) {
        if (const auto& deep = t.insights->deepest) {
            sentences.push_back("Longest deep " + deep->category + " block " + period + ": " +
                                format_duration_min(deep->duration_secs) + " starting around " +
                                format_hour12(deep->start_hour) + ".");
        }
        if (const auto& fragmented = t.insights->fragmented) {
            sentences.push_back("Most fragmented hour " + period + ": " +
                                format_hour12(fragmented->hour) + " with " +
                                std::to_string(fragmented->switch_count) + " switches.");
        }
    }
    if (t.goal) {
        if (const auto& focus = t.goal->focus) {
            sentences.push_back("Focus goal: " + format_duration_min(focus->current) + " of a " +
                                format_duration_min(focus->target) + " target " + met_tag(*focus) +
                                ".");
        }
        if (const auto& switches = t.goal->switches) {
            sentences.push_back("App-switch goal: " + std::to_string(switches->current) +
                                "/hr of an under-" + std::to_string(switches->target) +
                                "/hr target " + met_tag(*switches) + ".");
        }
        if (const auto& distracting = t.goal->distracting) {
            sentences.push_back("Distraction goal: " + format_duration_min(distracting->current) +
                                " of an under-" + format_duration_min(distracting->target) +
                                " target " + met_tag(*distracting) + ".");
        }
    }
    return join(sentences, " ");
}

std::string build_distractions_prompt(const DistractionsPayload& d) {
    if (d.sources.empty()) {
        return "";
    }
    const DistractionSourcePayload& biggest = d.sources.front();
    const std::string window = std::to_string(d.window_days);
    std::vector<std::string> sentences;
    sentences.push_back("The user's single biggest recurring distraction over the last " + window +
                        " days is " + biggest.name + ": " +
                        format_duration_min(minutes_to_secs(biggest.total_mins)) + " total, on " +
                        std::to_string(biggest.days_present) + " of the " + window + " days" +
                        (biggest.days_present >= 3 ? " (a recurring habit)" : "") +
                        ", usually around " + format_hour12(biggest.peak_hour) + ".");
    if (d.sources.size() > 1) {
        std::vector<std::string> smaller;
        std::size_t end = std::min<std::size_t>(d.sources.size(), 4);
        for (std::size_t i = 1; i < end; ++i) {
            smaller.push_back(d.sources[i].name + " (" +
                              format_duration_min(minutes_to_secs(d.sources[i].total_mins)) + ")");
        }
        sentences.push_back("Smaller ones: " + join(smaller, ", ") + ".");
    }
    sentences.push_back("Write ONE warm, gentle sentence about " + biggest.name +
                        " specifically \u2014 name " + biggest.name +
                        " and mention the time of day. Never scold.");
    return join(sentences, " ");
}

}  // namespace pondrik::llm

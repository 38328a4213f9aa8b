#include "distractions/summary.h"

#include <array>
#include <chrono>
#include <iostream>
#include <system_error>
#include <thread>

#include "config/config_manager.h"
#include "fs/atomic_file.h"
#include "fs/read_file.h"
#include "session_logger/session_logger.h"
#include "text/lower.h"
#include "time/local_now.h"
#include "time/local_time.h"

namespace pondrik {

namespace {

constexpr std::uint64_t kMinNarratedSecs = 600;

constexpr std::array<std::string_view, 7> kGenericPhrases = {
    "web browser",  "the browser", "your browser", "a browser",
    "the internet", "websites",    "window"};

constexpr auto kCheckInterval = std::chrono::seconds(1800);

std::string_view time_of_day(std::uint8_t hour) {
    if (hour >= 5 && hour <= 11) {
        return "morning";
    }
    if (hour >= 12 && hour <= 16) {
        return "afternoon";
    }
    if (hour >= 17 && hour <= 20) {
        return "evening";
    }
    return "late at night";
}

std::string duration_text(std::uint64_t secs) {
    const std::uint64_t minutes = secs / 60;
    if (secs < 3600) {
        return std::to_string(minutes) + "m";
    }
    const std::uint64_t hours = secs / 3600;
    const std::uint64_t rest = minutes % 60;
    if (rest == 0) {
        return std::to_string(hours) + "h";
    }
    return std::to_string(hours) + "h " + std::to_string(rest) + "m";
}

}  // namespace

DistractionSummaryManager::DistractionSummaryManager(const std::filesystem::path& data_dir)
    : path_(data_dir / "distraction_summary.json") {
    if (std::optional<std::string> text = read_file_text(path_)) {
        if (Result<DistractionSummaryCache> cache =
                json::read_text<DistractionSummaryCache>(*text)) {
            cache_ = std::move(*cache);
        }
    }
}

DistractionSummaryCache DistractionSummaryManager::get() const {
    std::lock_guard lock(mutex_);
    return cache_;
}

void DistractionSummaryManager::set(std::string date, std::string generated_at,
                                    DistractionPatterns weekly,
                                    std::optional<std::string> narration) {
    std::lock_guard lock(mutex_);
    cache_.generated_date = std::move(date);
    cache_.generated_at = std::move(generated_at);
    cache_.weekly = std::move(weekly);
    cache_.narration = std::move(narration);
    if (path_.has_parent_path()) {
        std::error_code ignored;
        std::filesystem::create_directories(path_.parent_path(), ignored);
    }
    (void)write_file_atomically(path_, json::to_text(cache_, json::Style::indented));
}

std::optional<std::string> fallback_narration(const DistractionPatterns& patterns) {
    if (patterns.top_sources.empty()) {
        return std::nullopt;
    }
    const DistractionSource& top = patterns.top_sources.front();
    if (top.secs < 60) {
        return std::nullopt;
    }
    const std::string phrase = top.days_present > 2
                                   ? ", most days " + std::string(time_of_day(top.peak_hour))
                                   : ", mostly in the " + std::string(time_of_day(top.peak_hour));
    return "This week " + top.name + " pulled you away the most \u2014 about " +
           duration_text(top.secs) + phrase + ".";
}

bool refresh_distraction_summary(DistractionSummaryManager& summary, const SessionLogger& logger,
                                 const ConfigManager& config, const DistractionNarrator& narrator,
                                 std::ostream& log) {
    if (summary.get().generated_date == today_local_date()) {
        return false;
    }
    DistractionSummaryCache built = build_distraction_summary(logger, config, narrator);
    // The builder fills the date, the time and the week; only the narration may be absent.
    const DistractionPatterns& weekly = *built.weekly;
    log << "[distractions] generated summary for " << *built.generated_date << ": "
        << weekly.top_sources.size() << " sources, " << weekly.total_secs / 60
        << "m distracting, narration: " << built.narration.value_or("(none)") << "\n";
    log.flush();
    summary.set(std::move(*built.generated_date), std::move(*built.generated_at),
                std::move(*built.weekly), std::move(built.narration));
    return true;
}

void distraction_summary_loop(std::shared_ptr<DistractionSummaryManager> summary,
                              std::shared_ptr<SessionLogger> logger,
                              std::shared_ptr<ConfigManager> config, DistractionNarrator narrator) {
    for (;;) {
        refresh_distraction_summary(*summary, *logger, *config, narrator, std::cerr);
        std::this_thread::sleep_for(kCheckInterval);
    }
}

bool accept_distraction_narration(std::string_view text, const DistractionPatterns& patterns) {
    const std::string lower = to_lower(text);
    for (std::string_view phrase : kGenericPhrases) {
        if (lower.find(phrase) != std::string::npos) {
            return false;
        }
    }
    if (patterns.top_sources.empty()) {
        return true;
    }
    const std::string name = to_lower(patterns.top_sources.front().name);
    return name.size() < 3 || lower.find(name) != std::string::npos;
}

DistractionSummaryCache build_distraction_summary(const SessionLogger& logger,
                                                  const ConfigManager& config,
                                                  const DistractionNarrator& narrator) {
    DistractionPatterns patterns = distraction_patterns(logger, config.get(), 7);
    std::optional<std::string> narration;
    if (patterns.total_secs >= kMinNarratedSecs && !patterns.top_sources.empty()) {
        DistractionsInput input;
        input.window_days = patterns.days_covered;
        input.total_mins = patterns.total_secs / 60;
        for (const DistractionSource& source : patterns.top_sources) {
            input.sources.push_back(DistractionFact{source.name, source.secs / 60, source.sessions,
                                                    source.peak_hour, source.days_present});
        }
        std::optional<std::string> text = narrator ? narrator(input) : std::nullopt;
        if (text && accept_distraction_narration(*text, patterns)) {
            narration = std::move(text);
        } else {
            narration = fallback_narration(patterns);
        }
    }
    LocalNow now = local_now();
    return DistractionSummaryCache{std::move(now.date), std::move(now.rfc3339), std::move(patterns),
                                   std::move(narration)};
}

}  // namespace pondrik

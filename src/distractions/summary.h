#pragma once

#include <filesystem>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>

#include "distractions/patterns.h"
#include "json/record.h"
#include "llm/distractions_input.h"

namespace pondrik {

class ConfigManager;
class SessionLogger;

// The weekly distraction summary as last built, with the local date and time of the build.
struct DistractionSummaryCache {
    std::optional<std::string> generated_date;  // "%Y-%m-%d"
    std::optional<std::string> generated_at;    // RFC 3339, local offset
    std::optional<DistractionPatterns> weekly;
    std::optional<std::string> narration;
    friend bool operator==(const DistractionSummaryCache&,
                           const DistractionSummaryCache&) = default;
};

// Owns distraction_summary.json in the data directory and the cache in memory, which is
// authoritative: the file only carries it across restarts. Thread-safe; `set` holds the lock across
// the file write, so a concurrent `get` sees the whole old cache or the whole new one.
class DistractionSummaryManager {
public:
    // Loads the file; a missing, unreadable or invalid one gives the empty cache, silently.
    explicit DistractionSummaryManager(const std::filesystem::path& data_dir);

    DistractionSummaryManager(const DistractionSummaryManager&) = delete;
    DistractionSummaryManager& operator=(const DistractionSummaryManager&) = delete;

    DistractionSummaryCache get() const;

    // Replaces the whole cache (an absent narration removes an earlier one) and saves it
    // atomically; a failed save is ignored.
    void set(std::string date, std::string generated_at, DistractionPatterns weekly,
             std::optional<std::string> narration);

    const std::filesystem::path& file_path() const { return path_; }

private:
    std::filesystem::path path_;
    mutable std::mutex mutex_;
    DistractionSummaryCache cache_;
};

// The built-in sentence about the week's first source; none without a source or under a minute.
std::optional<std::string> fallback_narration(const DistractionPatterns& patterns);

// One check of the summary thread: when the cache holds no summary of today's local date, builds
// the week's summary (asking `narrator`, which may block), writes one "[distractions] " line to
// `log` and stores the summary. Returns whether it built.
bool refresh_distraction_summary(DistractionSummaryManager& summary, const SessionLogger& logger,
                                 const ConfigManager& config, const DistractionNarrator& narrator,
                                 std::ostream& log);

// The summary thread's body: a check at once, then one every 1,800 s, forever.
[[noreturn]] void distraction_summary_loop(std::shared_ptr<DistractionSummaryManager> summary,
                                           std::shared_ptr<SessionLogger> logger,
                                           std::shared_ptr<ConfigManager> config,
                                           DistractionNarrator narrator);

// Whether the companion's sentence may stand as the week's narration: it must not talk about the
// browser or the web in general, and must name the first source (unless that name is under three
// bytes).
bool accept_distraction_narration(std::string_view text, const DistractionPatterns& patterns);

// The week's summary as of now, not stored. With at least 600 s of distraction and a source, the
// narration is `narrator`'s accepted sentence, else the built-in one. May block while `narrator`
// waits for the companion.
DistractionSummaryCache build_distraction_summary(const SessionLogger& logger,
                                                  const ConfigManager& config,
                                                  const DistractionNarrator& narrator);

namespace json {
template <>
struct Record<DistractionSummaryCache> {
    static constexpr std::string_view name = "DistractionSummaryCache";
    static constexpr auto fields =
        std::make_tuple(field("generated_date", &DistractionSummaryCache::generated_date),
                        field("generated_at", &DistractionSummaryCache::generated_at),
                        field("weekly", &DistractionSummaryCache::weekly),
                        field("narration", &DistractionSummaryCache::narration));
};
}  // namespace json

}  // namespace pondrik

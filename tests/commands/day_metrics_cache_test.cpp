#include "commands/day_metrics_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../support/temp_dir.h"

namespace pondrik {
namespace {

using testing::TempDir;
using testing::write_file_text;

// Sets a file's modification time an hour back, past the second in which a file is not kept.
void age(const std::filesystem::path& file) {
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

// Writes a day file as one written an hour ago.
void write_old_file(const std::filesystem::path& file, std::string_view text) {
    write_file_text(file, text);
    age(file);
}

// A cache over one day file whose computations are counted; each answers the count so far.
struct Rig {
    TempDir dir{"day-metrics"};
    std::filesystem::path file = dir.path() / "2026-12-01.jsonl";
    DayMetricsCache cache;
    int computed = 0;
    std::uint64_t generation = 1;
    UserConfig config = UserConfig::defaults();
    StateSet states = StateSet().set(1);

    std::optional<GoalDayMetrics> ask(std::int64_t start = 0) { return ask_for(file, start); }

    std::optional<GoalDayMetrics> ask_for(const std::filesystem::path& day,
                                          std::int64_t start = 0) {
        return cache.full_day(day, generation, config, states, start, start + 86'400'000, [this] {
            ++computed;
            GoalDayMetrics metrics;
            metrics.active_secs = static_cast<std::uint64_t>(computed);
            return std::optional<GoalDayMetrics>(metrics);
        });
    }
};

TEST(DayMetricsCache, KeepsADayWhileItsFileAndRulesStayTheSame) {
    Rig rig;
    write_old_file(rig.file, "{\"a\":1}\n");
    EXPECT_EQ(rig.ask()->active_secs, 1u);
    EXPECT_EQ(rig.ask()->active_secs, 1u) << "kept";
    EXPECT_EQ(rig.computed, 1);
}

TEST(DayMetricsCache, WorksADayOutAgainWhenAnythingItDependsOnChanged) {
    struct Case {
        const char* what;
        void (*change)(Rig&);
    };
    const Case cases[] = {
        {"a record appended", [](Rig& r) { write_file_text(r.file, "{\"a\":1}\n{\"b\":2}\n"); }},
        {"the file rewritten through a new file, same text",
         [](Rig& r) {
             const auto temporary = r.dir.path() / "day.tmp";
             write_file_text(temporary, "{\"a\":1}\n");
             std::filesystem::rename(temporary, r.file);
         }},
        {"the file deleted", [](Rig& r) { std::filesystem::remove(r.file); }},
        {"a rule added",
         [](Rig& r) {
             r.config.app_rules.push_back(AppRule{"com.example.tool", "coding"});
         }},
        {"other distracting states", [](Rig& r) { r.states.set(2); }},
        // A file system with coarse timestamps: the same size and the same modification time.
        {"the logger rewrote the file within one timestamp tick",
         [](Rig& r) {
             const auto modified = std::filesystem::last_write_time(r.file);
             write_file_text(r.file, "{\"b\":2}\n");
             std::filesystem::last_write_time(r.file, modified);
             ++r.generation;
         }},
    };
    for (const Case& c : cases) {
        Rig rig;
        write_old_file(rig.file, "{\"a\":1}\n");
        rig.ask();
        c.change(rig);
        EXPECT_EQ(rig.ask()->active_secs, 2u) << c.what;
    }
    Rig rig;
    write_old_file(rig.file, "{\"a\":1}\n");
    rig.ask(0);
    EXPECT_EQ(rig.ask(3'600'000)->active_secs, 2u) << "other bounds of the day (a zone change)";
}

TEST(DayMetricsCache, KeepsNothingForAMissingDay) {
    Rig rig;
    rig.ask();
    rig.ask();
    EXPECT_EQ(rig.computed, 2);
}

TEST(DayMetricsCache, KeepsNothingForAFileModifiedWithinTheLastSecond) {
    Rig rig;
    write_file_text(rig.file, "{\"a\":1}\n");
    rig.ask();
    rig.ask();
    EXPECT_EQ(rig.computed, 2);
}

TEST(DayMetricsCache, WhenFullLetsTheDayUsedLongestAgoGo) {
    Rig rig;
    std::vector<std::filesystem::path> days;
    for (std::size_t i = 0; i <= DayMetricsCache::kMaxEntries; ++i) {
        days.push_back(rig.dir.path() / ("day-" + std::to_string(i) + ".jsonl"));
        write_old_file(days.back(), "{\"a\":1}\n");
    }
    for (std::size_t i = 0; i < DayMetricsCache::kMaxEntries; ++i) {
        rig.ask_for(days[i]);
    }
    rig.ask_for(days[0]);      // the first day, used again, is now the latest used
    rig.ask_for(days.back());  // one day too many: the second day goes
    const int computed = rig.computed;
    rig.ask_for(days[0]);
    EXPECT_EQ(rig.computed, computed) << "the day used again stays";
    rig.ask_for(days[1]);
    EXPECT_EQ(rig.computed, computed + 1) << "the day used longest ago went";
}

}  // namespace
}  // namespace pondrik

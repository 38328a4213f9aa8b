#include "commands/day_metrics_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../support/temp_dir.h"

namespace pondrik {
namespace {

using testing::TempDir;
using testing::write_file_text;

// A cache over one day file whose computations are counted; each answers the count so far.
struct Rig {
    TempDir dir{"day-metrics"};
    std::filesystem::path file = dir.path() / "2026-12-01.jsonl";
    DayMetricsCache cache;
    int computed = 0;
    UserConfig config = UserConfig::defaults();
    StateSet states = StateSet().set(1);

    std::optional<GoalDayMetrics> ask(std::int64_t start = 0) {
        return cache.full_day(file, config, states, start, start + 86'400'000, [this] {
            ++computed;
            GoalDayMetrics metrics;
            metrics.active_secs = static_cast<std::uint64_t>(computed);
            return std::optional<GoalDayMetrics>(metrics);
        });
    }
};

TEST(DayMetricsCache, KeepsADayWhileItsFileAndRulesStayTheSame) {
    Rig rig;
    write_file_text(rig.file, "{\"a\":1}\n");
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
    };
    for (const Case& c : cases) {
        Rig rig;
        write_file_text(rig.file, "{\"a\":1}\n");
        rig.ask();
        c.change(rig);
        EXPECT_EQ(rig.ask()->active_secs, 2u) << c.what;
    }
    Rig rig;
    write_file_text(rig.file, "{\"a\":1}\n");
    rig.ask(0);
    EXPECT_EQ(rig.ask(3'600'000)->active_secs, 2u) << "other bounds of the day (a zone change)";
}

TEST(DayMetricsCache, KeepsNothingForAMissingDay) {
    Rig rig;
    rig.ask();
    rig.ask();
    EXPECT_EQ(rig.computed, 2);
}

}  // namespace
}  // namespace pondrik

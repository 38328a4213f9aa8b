#include "distractions/summary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../support/fixture_week.h"
#include "../support/temp_dir.h"
#include "config/config_manager.h"
#include "fs/read_file.h"
#include "session_logger/session_logger.h"
#include "time/local_time.h"

namespace pondrik {
namespace {

DistractionPatterns first_source(std::string name, std::uint64_t secs, std::uint8_t peak_hour,
                                 std::uint32_t days_present) {
    return DistractionPatterns{secs, 7, {{std::move(name), secs, 1, peak_hour, days_present}}};
}

TEST(FallbackNarration, DurationsTimesOfDayAndPhrases) {
    struct Case {
        std::uint64_t secs;
        std::uint8_t hour;
        std::uint32_t days;
        std::optional<std::string> expected;
    };
    const std::string lead = "This week YouTube pulled you away the most \u2014 about ";
    const Case cases[] = {
        {3900, 22, 3, lead + "1h 5m, most days late at night."},
        {600, 14, 1, lead + "10m, mostly in the afternoon."},
        {59, 14, 1, std::nullopt},
        {60, 4, 2, lead + "1m, mostly in the late at night."},
        {3599, 5, 0, lead + "59m, mostly in the morning."},
        {3600, 11, 3, lead + "1h, most days morning."},
        {3659, 12, 3, lead + "1h, most days afternoon."},
        {3660, 16, 3, lead + "1h 1m, most days afternoon."},
        {7200, 17, 3, lead + "2h, most days evening."},
        {7200, 20, 3, lead + "2h, most days evening."},
        {7200, 21, 3, lead + "2h, most days late at night."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fallback_narration(first_source("YouTube", c.secs, c.hour, c.days)), c.expected)
            << c.secs << " s, hour " << int(c.hour);
    }
    EXPECT_EQ(fallback_narration(DistractionPatterns{}), std::nullopt);
}

void write_text(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

constexpr const char* kWeekly =
    R"({"total_secs":120,"days_covered":7,"top_sources":[{"name":"X","secs":120,"sessions":1,"peak_hour":9,"days_present":1}]})";

TEST(DistractionSummaryManager, LoadsLeniently) {
    struct Case {
        std::string text;
        std::string expected;  // the cache's compact form
    };
    const Case cases[] = {
        {R"({"weekly": null, "narration": "n", "other": 1})", R"({"narration":"n"})"},
        {R"(["2026-03-08", "t"])", R"({"generated_date":"2026-03-08","generated_at":"t"})"},
        {std::string(R"({"generated_date":"d","weekly":)") + kWeekly + "}",
         std::string(R"({"generated_date":"d","weekly":)") + kWeekly + "}"},
        {R"({"weekly": {"total_secs": 1, "top_sources": []}})", "{}"},
        {R"({"narration": "a", "narration": "b"})", "{}"},
        {R"({"weekly": {"total_secs": 1, "days_covered": 1, "top_sources": [{"name": "x"}]}})",
         "{}"},
        {R"({"narration": 5})", "{}"},
        {R"({"generated_date": "d")", "{}"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir("summary");
        write_text(dir.path() / "distraction_summary.json", c.text);
        EXPECT_EQ(json::to_text(DistractionSummaryManager(dir.path()).get()), c.expected) << c.text;
    }
}

TEST(DistractionSummaryManager, SavesIndentedAndLeavesOutAbsentNarration) {
    testing::TempDir dir("summary");
    DistractionSummaryManager manager(dir.path() / "nested");
    manager.set("2026-03-08", "2026-03-08T10:00:00+01:00", DistractionPatterns{0, 7, {}},
                std::nullopt);
    EXPECT_EQ(read_file_text(manager.file_path()),
              "{\n  \"generated_date\": \"2026-03-08\",\n  \"generated_at\": "
              "\"2026-03-08T10:00:00+01:00\",\n  \"weekly\": {\n    \"total_secs\": 0,\n    "
              "\"days_covered\": 7,\n    \"top_sources\": []\n  }\n}");
    EXPECT_EQ(DistractionSummaryManager(dir.path() / "nested").get(), manager.get());
}

TEST(DistractionSummaryThread, OneTickOnTheFixtureWeek) {
    testing::TempDir dir("summary");
    testing::copy_fixture_week(dir.path());
    SessionLogger logger(dir.path());
    ConfigManager config(dir.path());
    DistractionSummaryManager summary(dir.path());
    int asked = 0;
    const DistractionNarrator detached = [&](const DistractionsInput&) {
        ++asked;
        return std::optional<std::string>{};
    };

    std::ostringstream log;
    EXPECT_TRUE(refresh_distraction_summary(summary, logger, config, detached, log));
    const std::string today = today_local_date();
    EXPECT_EQ(log.str(), "[distractions] generated summary for " + today +
                             ": 2 sources, 75m distracting, narration: This week YouTube pulled "
                             "you away the most \u2014 about 1h 5m, most days late at night.\n");
    EXPECT_EQ(asked, 1);

    const DistractionSummaryCache cache = DistractionSummaryManager(dir.path()).get();
    EXPECT_EQ(cache, summary.get());
    EXPECT_EQ(cache.generated_date, today);
    EXPECT_EQ(
        json::to_text(*cache.weekly),
        R"({"total_secs":4500,"days_covered":7,"top_sources":[{"name":"YouTube","secs":3900,"sessions":3,"peak_hour":22,"days_present":3},{"name":"Reddit","secs":600,"sessions":1,"peak_hour":14,"days_present":1}]})");

    // The cache holds today's summary now: the next check builds nothing.
    std::ostringstream again;
    EXPECT_FALSE(refresh_distraction_summary(summary, logger, config, detached, again));
    EXPECT_EQ(again.str(), "");
}

TEST(DistractionSummaryThread, EmptyWeekLogsNoneAndStoresNoNarration) {
    testing::TempDir dir("summary");
    SessionLogger logger(dir.path());
    ConfigManager config(dir.path());
    DistractionSummaryManager summary(dir.path());
    std::ostringstream log;
    EXPECT_TRUE(refresh_distraction_summary(summary, logger, config, {}, log));
    EXPECT_EQ(log.str(), "[distractions] generated summary for " + today_local_date() +
                             ": 0 sources, 0m distracting, narration: (none)\n");
    EXPECT_EQ(read_file_text(summary.file_path())->find("narration"), std::string::npos);
}

}  // namespace
}  // namespace pondrik

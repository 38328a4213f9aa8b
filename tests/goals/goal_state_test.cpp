#include "goals/goal_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../support/temp_dir.h"
#include "fs/read_file.h"
#include "json/record.h"

namespace pondrik {
namespace {

void write_text(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(GoalStateManager, WritesTheGoldenFile) {
    testing::TempDir dir("goal-state");
    GoalStateManager manager(dir.path());
    manager.mark("morning", "2026-03-02");
    manager.mark("evening", "2026-03-01");
    manager.set_nudge_state("2026-03-02", 0, {"all-met", "focus-passed"});
    EXPECT_EQ(read_file_text(manager.file_path()),
              read_file_text(std::filesystem::path(PONDRIK_FIXTURES_DIR) /
                             "analytics/goal_state.golden.json"));

    // A new manager reads the file back as it was left.
    GoalStateManager reread(dir.path());
    EXPECT_EQ(reread.get(), manager.get());
    EXPECT_EQ(reread.get().last_nudge_at, 0);
}

TEST(GoalStateManager, FirstStartAndUnknownKindsWriteNothing) {
    testing::TempDir dir("goal-state");
    GoalStateManager manager(dir.path());
    EXPECT_EQ(json::to_text(manager.get()), R"({"fired_kinds":[]})");
    manager.mark("Morning", "2026-03-02");
    manager.mark(" morning", "2026-03-02");
    EXPECT_FALSE(std::filesystem::exists(manager.file_path()));
    EXPECT_EQ(manager.get(), GoalMomentState{});

    manager.mark("morning", "not even a date");
    EXPECT_EQ(read_file_text(manager.file_path()),
              "{\n  \"last_morning_date\": \"not even a date\",\n  \"fired_kinds\": []\n}");
}

TEST(GoalStateManager, NudgeStateReplacesKinds) {
    testing::TempDir dir("goal-state");
    GoalStateManager manager(dir.path());
    manager.set_nudge_state("2026-03-01", 1772409600000, {"all-met"});
    manager.set_nudge_state("2026-03-02", 5, {});
    const GoalMomentState state = manager.get();
    EXPECT_EQ(state.nudge_day, "2026-03-02");
    EXPECT_EQ(state.last_nudge_at, 5);
    EXPECT_TRUE(state.fired_kinds.empty());
}

TEST(GoalStateManager, LoadsLeniently) {
    struct Case {
        const char* text;
        GoalMomentState expected;
    };
    const Case cases[] = {
        {R"({"nudge_day": null, "last_morning_date": "2026-03-02", "extra": 1})",
         {"2026-03-02", std::nullopt, std::nullopt, std::nullopt, {}}},
        {R"(["a", null, "c", 7, ["k"]])", {"a", std::nullopt, "c", 7, {"k"}}},
        {R"({"fired_kinds": null, "last_morning_date": "x"})", {}},
        {R"({"nudge_day": "a", "nudge_day": "b"})", {}},
        {R"({"last_nudge_at": 1.5})", {}},
        {R"({"last_nudge_at": 9223372036854775808})", {}},
        {R"({"fired_kinds": [1]})", {}},
        {"{\"last_morning_date\": \"x\"", {}},
    };
    for (const Case& c : cases) {
        testing::TempDir dir("goal-state");
        write_text(dir.path() / "goal_state.json", c.text);
        EXPECT_EQ(GoalStateManager(dir.path()).get(), c.expected) << c.text;
    }
}

TEST(GoalStateManager, UnknownKeyAndNullDisappearAtNextSave) {
    testing::TempDir dir("goal-state");
    write_text(dir.path() / "goal_state.json", R"({"nudge_day": null, "other": true})");
    GoalStateManager manager(dir.path());
    manager.mark("evening", "2026-03-02");
    EXPECT_EQ(read_file_text(manager.file_path()),
              "{\n  \"last_evening_date\": \"2026-03-02\",\n  \"fired_kinds\": []\n}");
}

TEST(GoalStateManager, KeepsChangesInMemoryWhenTheFolderCannotBeWritten) {
    testing::TempDir dir("goal-state");
    // A file where the data folder should be: nothing can be created beneath it.
    write_text(dir.path() / "blocked", "");
    GoalStateManager manager(dir.path() / "blocked");
    manager.mark("morning", "2026-03-02");
    EXPECT_EQ(manager.get().last_morning_date, "2026-03-02");
    EXPECT_EQ(GoalStateManager(dir.path() / "blocked").get(), GoalMomentState{});
}

}  // namespace
}  // namespace pondrik

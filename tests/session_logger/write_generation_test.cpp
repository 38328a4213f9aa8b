#include <gtest/gtest.h>

#include <filesystem>

#include "../support/temp_dir.h"
#include "session_logger/session_logger.h"

namespace pondrik {
namespace {

using testing::TempDir;

TEST(SessionLoggerWriteGeneration, ChangesWithEveryWriteOfTheFileThroughTheLogger) {
    TempDir dir{"write-generation"};
    SessionLogger logger(dir.path());
    const std::filesystem::path today = logger.today_file();
    const std::filesystem::path other = logger.sessions_dir() / "2020-01-01.jsonl";
    EXPECT_EQ(logger.write_generation(today), 0u);
    logger.append(SessionRecord{SessionRecord::BreakEnd{"2026-12-01T10:00:00Z", 1, 60}});
    const std::uint64_t appended = logger.write_generation(today);
    EXPECT_NE(appended, 0u);
    logger.append(SessionRecord{SessionRecord::BreakEnd{"2026-12-01T10:00:00Z", 1, 60}});
    const std::uint64_t appended_again = logger.write_generation(today);
    EXPECT_NE(appended_again, appended);
    logger.note_rewrite(today);
    EXPECT_NE(logger.write_generation(today), appended_again);
    EXPECT_EQ(logger.write_generation(other), 0u) << "another day's file is untouched";
    const std::uint64_t before_clear = logger.write_generation(today);
    ASSERT_TRUE(logger.clear_all_logs());
    EXPECT_NE(logger.write_generation(today), before_clear);
}

}  // namespace
}  // namespace pondrik

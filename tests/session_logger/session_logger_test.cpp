#include "session_logger/session_logger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/scoped_tz.h"
#include "../support/temp_dir.h"
#include "time/local_time.h"

namespace pondrik {
namespace {

namespace fs = std::filesystem;
using R = SessionRecord;

using testing::read_file_text;
using testing::write_file_text;

R pomodoro(std::uint32_t number) {
    return R{R::Pomodoro{"2025-03-14T10:00:00+01:00", "2025-03-14T08:35:00.000Z", 1500,
                         AnimationState::Coding, number, std::nullopt}};
}

class SessionLoggerTest : public ::testing::Test {
protected:
    void TearDown() override {
        // A test may leave the folder read-only.
        std::error_code ec;
        fs::permissions(sessions(), fs::perms::owner_all, ec);
    }
    fs::path sessions() const { return root_ / "sessions"; }

    testing::TempDir dir_{"session-logger"};
    const fs::path root_ = dir_.path();
    testing::ScopedTz tz_{"Europe/Berlin"};
};

TEST_F(SessionLoggerTest, AppendsOneLinePerRecordToTodaysPrivateFile) {
    SessionLogger logger(root_);
    EXPECT_TRUE(fs::is_directory(sessions()));
    const fs::path today = sessions() / (today_local_date() + ".jsonl");
    EXPECT_EQ(logger.today_file(), today);

    const R records[] = {
        R{R::Activity{"a", AnimationState::Coding, "com.microsoft.vscode", "notes\nmore",
                      std::nullopt, true, false}},
        pomodoro(1),
        R{R::PauseStart{"b", std::nullopt}},
        R{R::Intent{"c", 1, 90, "fix \"it\"", AnimationState::Writing, IntentKind::Distracted}},
    };
    std::string expected;
    for (const R& r : records) {
        logger.append(r);
        expected += r.serialize() + "\n";
    }
    EXPECT_EQ(read_file_text(today), expected);
    struct stat st {};
    ASSERT_EQ(::stat(today.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const auto back = logger.read_records_for_date(today_local_date());
    ASSERT_EQ(back.size(), 4u);
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i], records[i]);
    }
    EXPECT_EQ(logger.count_todays_pomodoros(), 1u);
}

TEST_F(SessionLoggerTest, FileIsNamedByTheLocalDateOfTheAppend) {
    SessionLogger logger(root_);
    const R record = pomodoro(1);  // its own ts says 2025-03-14, whatever today is
    std::string east, west;
    {
        testing::ScopedTz tz("Pacific/Kiritimati");  // UTC+14
        east = today_local_date();
        logger.append(record);
    }
    {
        testing::ScopedTz tz("Etc/GMT+12");  // UTC-12
        west = today_local_date();
        logger.append(record);
    }
    ASSERT_NE(east, west);
    EXPECT_EQ(logger.read_records_for_date(east).size(), 1u);
    EXPECT_EQ(logger.read_records_for_date(west).size(), 1u);
}

TEST_F(SessionLoggerTest, NothingBeforeTheFirstAppendAndNoFileCreated) {
    SessionLogger logger(root_);
    EXPECT_EQ(logger.count_todays_pomodoros(), 0u);
    EXPECT_TRUE(logger.read_records_for_date(today_local_date()).empty());
    EXPECT_TRUE(fs::is_empty(sessions()));
}

TEST_F(SessionLoggerTest, DateArgumentMustBeTenDigitsOrDashes) {
    SessionLogger logger(root_);
    const std::string line = pomodoro(1).serialize() + "\n";
    for (const char* name : {"2024-3-5", "2024/03/05", "2024-03-05 ", "----------", "2024-03-05"}) {
        write_file_text(sessions() / (std::string(name) + ".jsonl"), line);
    }
    for (const char* date : {"2024-3-5", "2024/03/05", "2024-03-05 ", "", "../sessions"}) {
        EXPECT_TRUE(logger.read_records_for_date(date).empty()) << date;
    }
    EXPECT_EQ(logger.read_records_for_date("----------").size(), 1u);
    EXPECT_EQ(logger.read_records_for_date("2024-03-05").size(), 1u);
    EXPECT_TRUE(logger.read_records_for_date("2024-03-06").empty());
}

TEST_F(SessionLoggerTest, DamagedLinesAreSkippedAndTheRestRead) {
    SessionLogger logger(root_);
    const std::string damaged =
        read_file_text(fs::path(PONDRIK_FIXTURES_DIR) / "session_logger" / "damaged.jsonl");
    ASSERT_FALSE(damaged.empty());
    write_file_text(logger.today_file(), damaged);
    // A pomodoro on a damaged line and one on yesterday's file do not count.
    write_file_text(
        sessions() / (format_date(add_days(*parse_date(today_local_date()), -1)) + ".jsonl"),
        pomodoro(9).serialize() + "\n");

    EXPECT_EQ(logger.count_todays_pomodoros(), 2u);
    const auto records = logger.read_records_for_date(today_local_date());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].get_if<R::Pomodoro>()->pomodoro_number, 1u);
    EXPECT_EQ(records[1].get_if<R::Pomodoro>()->pomodoro_number, 2u);  // ended by "\r\n"
    EXPECT_TRUE(records[2].is<R::BreakStart>());
}

// The reader keeps each record where it reads it and hands the lines it cannot take quickly to
// deserialize: a day file must read exactly as its lines do one by one, across the reader's
// blocks, whatever mix of quick, general and refused lines it holds.
TEST_F(SessionLoggerTest, DayFileReadsAsItsLinesDoOneByOne) {
    std::vector<std::string> lines = {
        R"({"type":"pause-end","ts":"t","x":1.5})",
        R"({"type":"pause-end","ts":"t","x":[]})",
        R"({"type":"activity","ts":"t","state":"idle","bundle_id":"a","music":"false"})",
        R"({"type":"activity","ts":"t","state":"idle","bundle_id":"a","extra":{"b":1}})",
        R"({"type":"activity","ts":"t","state":"coding","bundle_id":"a","music":true})",
        R"(["pause-end","t"])",
        "{\"type\":\"pause-end\",\"ts\":\"a\tb\"}",
        "",
        "\r",
    };
    for (const auto& entry : fs::recursive_directory_iterator(PONDRIK_FIXTURES_DIR)) {
        if (entry.path().extension() == ".jsonl") {
            std::istringstream in(read_file_text(entry.path()));
            for (std::string line; std::getline(in, line);) {
                lines.push_back(line);
            }
        }
    }
    std::string text;
    std::vector<R> expected;
    for (int round = 0; text.size() < 300'000; ++round) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[(i + static_cast<std::size_t>(round)) % lines.size()];
            text += line + "\n";
            std::string_view content = line;
            if (!content.empty() && content.back() == '\r') {
                content.remove_suffix(1);
            }
            if (content.empty()) {
                continue;
            }
            if (Result<R> record = R::deserialize(content)) {
                expected.push_back(std::move(*record));
            }
        }
    }
    SessionLogger logger(root_);
    write_file_text(sessions() / "2025-03-14.jsonl", text);
    const std::vector<R> records = logger.read_records_for_date("2025-03-14");
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(records[i], expected[i]) << "record " << i;
    }
}

TEST_F(SessionLoggerTest, AppendAfterATornLineKeepsTheNewRecord) {
    SessionLogger logger(root_);
    const std::string torn = R"({"type":"pomodoro","ts":"2025-03-14T11:01:12+01:00","start)";
    write_file_text(logger.today_file(), torn);
    logger.append(pomodoro(5));
    logger.append(pomodoro(6));
    EXPECT_EQ(read_file_text(logger.today_file()),
              torn + "\n" + pomodoro(5).serialize() + "\n" + pomodoro(6).serialize() + "\n");
    EXPECT_EQ(logger.count_todays_pomodoros(), 6u);
}

// A page that ran past midnight carried its numbers into the new day; one started afterwards
// must number above them, or the day holds 3, 4, 3, 4. The break-end of a break that crossed
// midnight belongs to the day before: the new day's numbers start at 1.
TEST_F(SessionLoggerTest, PomodoroCountIsAboveEveryNumberWrittenToday) {
    SessionLogger logger(root_);
    EXPECT_EQ(logger.count_todays_pomodoros(), 0u);
    logger.append(R{R::BreakEnd{"2025-03-14T00:02:00+01:00", 6, 300}});
    EXPECT_EQ(logger.count_todays_pomodoros(), 0u);
    logger.append(pomodoro(3));
    logger.append(pomodoro(4));
    EXPECT_EQ(logger.count_todays_pomodoros(), 4u);
    logger.append(R{R::BreakStart{"2025-03-14T10:00:00+01:00", 5, AnimationState::Coding}});
    EXPECT_EQ(logger.count_todays_pomodoros(), 5u);
    // Intents name the pomodoro still running; they move nothing.
    logger.append(R{R::Intent{"c", 9, 90, "plan", AnimationState::Writing, IntentKind::Typed}});
    EXPECT_EQ(logger.count_todays_pomodoros(), 5u);
    // Numbers lower than the records' count (a page that numbered from 1 after each restart).
    for (int i = 0; i < 4; ++i) {
        logger.append(pomodoro(1));
    }
    EXPECT_EQ(logger.count_todays_pomodoros(), 6u);
}

TEST_F(SessionLoggerTest, WriteOnlyDayFileIsStillAppendedTo) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    SessionLogger logger(root_);
    write_file_text(logger.today_file(), "");
    fs::permissions(logger.today_file(), fs::perms::owner_write);
    logger.append(pomodoro(1));
    fs::permissions(logger.today_file(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(logger.count_todays_pomodoros(), 1u);
}

TEST_F(SessionLoggerTest, PlantedLinkIsNeitherAppendedToNorRead) {
    SessionLogger logger(root_);
    const fs::path target = root_ / "target.txt";
    const std::string line = R"({"type":"pause-end","ts":"2025-03-14T10:00:00+01:00"})"
                             "\n";
    write_file_text(target, line);
    fs::create_symlink(target, logger.today_file());
    ::testing::internal::CaptureStderr();
    logger.append(pomodoro(1));
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read_file_text(target), line);
    EXPECT_TRUE(fs::is_symlink(logger.today_file()));
    EXPECT_TRUE(logger.read_records_for_date(today_local_date()).empty());
    EXPECT_EQ(logger.count_todays_pomodoros(), 0u);
}

TEST_F(SessionLoggerTest, ClearDeletesRegularJsonlFilesOnly) {
    SessionLogger logger(root_);
    EXPECT_EQ(logger.clear_all_logs().value_or(99), 0u);

    for (const char* name :
         {".redacted_through", "2024-01-01.jsonl", "2024-01-02.jsonl", "notes.jsonl",
          "2023-01-01.jsonl.tmp", "readme.txt", ".jsonl", "UPPER.JSONL"}) {
        write_file_text(sessions() / name, "x\n");
    }
    fs::create_directory(sessions() / "2024-01-03.jsonl");
    fs::create_symlink(root_ / "elsewhere.jsonl", sessions() / "2024-01-04.jsonl");
    write_file_text(root_ / "elsewhere.jsonl", "x\n");

    const auto cleared = logger.clear_all_logs();
    ASSERT_TRUE(cleared) << cleared.error();
    EXPECT_EQ(*cleared, 3u);
    for (const char* gone : {"2024-01-01.jsonl", "2024-01-02.jsonl", "notes.jsonl"}) {
        EXPECT_FALSE(fs::exists(sessions() / gone)) << gone;
    }
    for (const char* kept : {".redacted_through", "2023-01-01.jsonl.tmp", "readme.txt", ".jsonl",
                             "UPPER.JSONL", "2024-01-03.jsonl"}) {
        EXPECT_TRUE(fs::exists(sessions() / kept)) << kept;
    }
    EXPECT_TRUE(fs::is_symlink(sessions() / "2024-01-04.jsonl"));
    EXPECT_TRUE(fs::exists(root_ / "elsewhere.jsonl"));
    EXPECT_EQ(logger.clear_all_logs().value_or(99), 0u);
}

TEST_F(SessionLoggerTest, ClearStopsAtAFileThatCannotBeDeleted) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may delete from a read-only folder";
    }
    SessionLogger logger(root_);
    write_file_text(sessions() / "2024-01-01.jsonl", "x\n");
    fs::permissions(sessions(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto cleared = logger.clear_all_logs();
    ASSERT_FALSE(cleared);
    EXPECT_EQ(cleared.error(), "failed to delete \"" + (sessions() / "2024-01-01.jsonl").string() +
                                   "\": Permission denied (os error 13)");
}

TEST_F(SessionLoggerTest, RemovedFolderFailsEachOperationWithoutRecreatingIt) {
    SessionLogger logger(root_);
    logger.append(pomodoro(1));
    fs::remove_all(sessions());

    ::testing::internal::CaptureStderr();
    logger.append(pomodoro(2));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[session_logger] Failed to write to \"" + logger.today_file().string() +
                       "\": No such file or directory (os error 2)\n");
    EXPECT_FALSE(fs::exists(sessions()));
    EXPECT_EQ(logger.count_todays_pomodoros(), 0u);
    EXPECT_TRUE(logger.read_records_for_date(today_local_date()).empty());
    const auto cleared = logger.clear_all_logs();
    ASSERT_FALSE(cleared);
    EXPECT_EQ(cleared.error(),
              "failed to read sessions dir: No such file or directory (os error 2)");
}

TEST_F(SessionLoggerTest, FolderThatCannotBeCreatedIsReported) {
    write_file_text(root_ / "blocker", "");
    ::testing::internal::CaptureStderr();
    SessionLogger logger(root_ / "blocker");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("[session_logger] Failed to create sessions dir: ", 0), 0u) << err;
    EXPECT_NE(err.find(" (os error "), std::string::npos) << err;
    EXPECT_EQ(err.back(), '\n');
}

TEST_F(SessionLoggerTest, ConcurrentAppendsLoseAndInterleaveNothing) {
    SessionLogger logger(root_);
    constexpr int kThreads = 8;
    constexpr std::uint32_t kPerThread = 10000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&logger, t] {
            for (std::uint32_t i = 0; i < kPerThread; ++i) {
                logger.append(
                    R{R::Intent{"2025-03-14T09:30:00+01:00", i, static_cast<std::uint64_t>(t),
                                "thread " + std::to_string(t) + " writes a line of text",
                                AnimationState::Coding, IntentKind::Typed}});
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    // Every line parses (bytes of two records interleaved would spoil both lines), and each
    // thread's records all stand there in the order it appended them.
    const std::string text = read_file_text(logger.today_file());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kThreads * kPerThread);
    EXPECT_EQ(text.back(), '\n');
    const auto records = logger.read_records_for_date(today_local_date());
    EXPECT_EQ(records.size(), kThreads * kPerThread);

    std::vector<std::uint32_t> next(kThreads, 0);
    for (const R& r : records) {
        const auto* intent = r.get_if<R::Intent>();
        ASSERT_NE(intent, nullptr);
        EXPECT_EQ(intent->pomodoro_number, next[intent->elapsed_secs]++);
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(next[t], kPerThread) << "thread " << t;
    }
}

}  // namespace
}  // namespace pondrik

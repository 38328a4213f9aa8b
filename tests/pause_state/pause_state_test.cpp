#include "pause_state/pause_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "../support/temp_dir.h"

namespace pondrik {
namespace {

namespace fs = std::filesystem;

class PauseStateTest : public ::testing::Test {
protected:
    fs::path file() const { return root_ / "pause_state.json"; }
    void write(std::string_view text) const { testing::write_file_text(file(), text); }
    std::string read() const { return testing::read_file_text(file()); }

    testing::TempDir dir_{"pause-state"};
    const fs::path root_ = dir_.path();
};

TEST_F(PauseStateTest, LoadsTheDeadlineFromTheFile) {
    struct Case {
        const char* text;
        std::int64_t deadline;
    };
    const Case cases[] = {
        {"{}", 0},
        {"", 0},
        {R"({"until_secs": null})", 0},
        {R"({"until_secs": 1700000000})", 1700000000},
        {"  {\n  \"until_secs\": 12\n}\n", 12},  // long past: kept for the monitor to end
        {R"({"indefinite": true})", kPausedUntilResumed},
        {R"({"until_secs": 1700000000, "indefinite": true})", kPausedUntilResumed},
        {R"({"indefinite": false, "until_secs": 1700000000})", 1700000000},
        {R"({"until_secs": 1700000000, "note": [1, {"a": 2}], "note": 3})", 1700000000},
        {R"([1700000000])", 1700000000},
        {R"([null, true])", kPausedUntilResumed},
        {R"([])", 0},
        {R"({"until_secs": "1700000000"})", 0},
        {R"({"until_secs": 1700000000.0})", 0},
        {R"({"until_secs": 9223372036854775808})", 0},
        {R"({"until_secs": 1, "until_secs": 2})", 0},
        {R"({"indefinite": "yes"})", 0},
        {R"([1, true, 3])", 0},
        {R"({"until_secs": 5} x)", 0},
        {"{\"until_secs\": 5, \"x\": \"\xff\"}", 0},
        {"\xEF\xBB\xBF{\"until_secs\": 5}", 0},
        {"null", 0},
    };
    for (const Case& c : cases) {
        write(c.text);
        EXPECT_EQ(PauseStateManager(root_).paused_until.load(), c.deadline) << c.text;
    }
}

TEST_F(PauseStateTest, MissingOrUnreadableFileMeansRunning) {
    EXPECT_EQ(PauseStateManager(root_).paused_until.load(), 0);
    fs::create_directory(file());
    EXPECT_EQ(PauseStateManager(root_).paused_until.load(), 0);
}

TEST_F(PauseStateTest, WritesIndentedTextWithOnlyTheKeysThatAreSet) {
    EXPECT_EQ(PersistedPause{}.to_text(), "{}");
    EXPECT_EQ(PersistedPause::for_deadline(0).to_text(), "{}");
    EXPECT_EQ(PersistedPause::for_deadline(1700000000).to_text(),
              "{\n  \"until_secs\": 1700000000\n}");
    EXPECT_EQ(PersistedPause::for_deadline(kPausedUntilResumed).to_text(),
              "{\n  \"indefinite\": true\n}");
    EXPECT_EQ((PersistedPause{-5, true}.to_text()),
              "{\n  \"until_secs\": -5,\n  \"indefinite\": true\n}");
}

TEST_F(PauseStateTest, PauseSurvivesARestart) {
    const fs::path data_dir = root_ / "not" / "yet";
    {
        PauseStateManager pause(data_dir);
        pause.pause(1700000000);
    }
    EXPECT_EQ(PauseStateManager(data_dir).paused_until.load(), 1700000000);
    {
        PauseStateManager pause(data_dir);
        pause.pause(kPausedUntilResumed);
    }
    PauseStateManager restarted(data_dir);
    EXPECT_EQ(restarted.paused_until.load(), kPausedUntilResumed);
    struct stat st {};
    ASSERT_EQ(::stat(restarted.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A timed pause replaces a pause until resumed, in the file too.
    restarted.pause(1800000000);
    EXPECT_EQ(testing::read_file_text(restarted.path()), "{\n  \"until_secs\": 1800000000\n}");
}

TEST_F(PauseStateTest, ResumeAnswersWhatItReplacedAndClearsTheFile) {
    PauseStateManager pause(root_);
    EXPECT_EQ(pause.resume(), 0);
    EXPECT_EQ(read(), "{}");
    pause.pause(kPausedUntilResumed);
    EXPECT_EQ(pause.resume(), kPausedUntilResumed);
    EXPECT_EQ(pause.paused_until.load(), 0);
    EXPECT_EQ(read(), "{}");
}

TEST_F(PauseStateTest, OnlyATimedPauseThatHasRunOutEnds) {
    PauseStateManager pause(root_);
    EXPECT_FALSE(pause.end_if_expired(now_secs()));

    pause.pause(kPausedUntilResumed);
    EXPECT_FALSE(pause.end_if_expired(now_secs()));
    EXPECT_EQ(pause.paused_until.load(), kPausedUntilResumed);

    pause.pause(1000);
    EXPECT_FALSE(pause.end_if_expired(999));
    EXPECT_EQ(read(), "{\n  \"until_secs\": 1000\n}");
    EXPECT_TRUE(pause.end_if_expired(1000));
    EXPECT_EQ(pause.paused_until.load(), 0);
    EXPECT_EQ(read(), "{}");
    EXPECT_FALSE(pause.end_if_expired(1000));
}

TEST_F(PauseStateTest, UnwritableFileLeavesThePauseInForce) {
    testing::write_file_text(root_ / "blocker", "");
    PauseStateManager pause(root_ / "blocker");
    pause.pause(1700000000);
    EXPECT_EQ(pause.paused_until.load(), 1700000000);
    pause.persist(PersistedPause::for_deadline(1700000000));
    EXPECT_EQ(PauseStateManager(root_ / "blocker").paused_until.load(), 0);
}

TEST_F(PauseStateTest, ConcurrentChangesLeaveTheFileMatchingMemory) {
    PauseStateManager pause(root_);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pause, t] {
            for (int i = 0; i < 200; ++i) {
                switch ((i + t) % 3) {
                    case 0:
                        pause.pause(1700000000 + t * 1000 + i);
                        break;
                    case 1:
                        pause.pause(kPausedUntilResumed);
                        break;
                    default:
                        pause.resume();
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(read(), PersistedPause::for_deadline(pause.paused_until.load()).to_text());
    EXPECT_EQ(PauseStateManager(root_).paused_until.load(), pause.paused_until.load());
}

}  // namespace
}  // namespace pondrik

#include "activity/script_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using pondrik::ChildScriptRunner;

std::string stub(const char* name) {
    return std::string(PONDRIK_FIXTURES_DIR) + "/script_runner/" + name;
}

TEST(ChildScriptRunner, PassesDashEAndTheScriptAndReturnsOutput) {
    ChildScriptRunner runner(stub("echoes.sh"));
    EXPECT_EQ(runner.run_script("tell application \"X\" to get URL"),
              "-e\ntell application \"X\" to get URL\n");
}

TEST(ChildScriptRunner, FailuresGiveNoAnswer) {
    EXPECT_EQ(ChildScriptRunner(stub("fails.sh")).run_script("s"), std::nullopt);
    EXPECT_EQ(ChildScriptRunner("/nonexistent/osascript").run_script("s"), std::nullopt);
}

TEST(ChildScriptRunner, ReadsOutputLargerThanAPipe) {
    const auto answer = ChildScriptRunner(stub("floods.sh")).run_script("s");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 300000u);
}

TEST(ChildScriptRunner, CutsASlowScriptOffAtThreeSeconds) {
    ChildScriptRunner runner(stub("sleeps.sh"));
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    const auto answer = runner.run_script("s");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_GE(elapsed, 3s);
    // The stub's own sleep runs 5 s and keeps the pipe open: neither may hold the caller.
    EXPECT_LT(elapsed, 4500ms);
    EXPECT_EQ(err, "[pondrik] osascript timed out for browser URL\n");
}

}  // namespace

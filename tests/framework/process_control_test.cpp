#include "framework/process_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "../support/temp_dir.h"

namespace {

// What the detached child wrote into `file`, once it has renamed it into place (up to 10 s).
std::string written_by_child(const std::filesystem::path& file) {
    for (int i = 0; i < 1000 && !std::filesystem::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The variables given for the child reach the child, on top of the process's own, and leave
// this process's environment as it was.
TEST(SpawnDetached, SetsTheGivenVariablesForTheChildOnly) {
    pondrik::testing::TempDir dir("spawn");
    const auto out = dir.path() / "out";
    setenv("PONDRIK_TEST_INHERITED", "kept", 1);
    unsetenv("PONDRIK_TEST_GIVEN");
    const std::string script =
        "printf '%s %s' \"$PONDRIK_TEST_INHERITED\" \"$PONDRIK_TEST_GIVEN\" >\"$1.tmp\" && mv "
        "\"$1.tmp\" \"$1\"";
    ASSERT_EQ(pondrik::spawn_detached({"sh", "-c", script, "sh", out.string()},
                                      {{"PONDRIK_TEST_GIVEN", "given"}}),
              std::nullopt);
    EXPECT_EQ(written_by_child(out), "kept given");
    EXPECT_EQ(std::getenv("PONDRIK_TEST_GIVEN"), nullptr);
}

}  // namespace

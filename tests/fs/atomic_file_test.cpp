#include "fs/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("pondrik-atomic-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

    fs::path dir_;
};

TEST_F(AtomicFileTest, CreatesPrivateFileAndReplacesWholeContent) {
    fs::path file = dir_ / "state.json";
    ASSERT_TRUE(pondrik::write_file_atomically(file, "first, longer content").ok());
    ASSERT_TRUE(pondrik::write_file_atomically(file, "second").ok());
    EXPECT_EQ(slurp(file), "second");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, FailureBeforeRenameKeepsOldContentAndLeavesNoTemporary) {
    fs::path file = dir_ / "state.json";
    ASSERT_TRUE(pondrik::write_file_atomically(file, "old").ok());
    auto r = pondrik::write_file_atomically(file, "new", [] { return false; });
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(slurp(file), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, CrashBeforeRenameKeepsOldContent) {
    fs::path file = dir_ / "state.json";
    ASSERT_TRUE(pondrik::write_file_atomically(file, "old").ok());
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        (void)pondrik::write_file_atomically(file, std::string(1 << 20, 'x'), [] {
            ::_exit(3);
            return true;
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(slurp(file), "old");
}

TEST_F(AtomicFileTest, MissingFolderIsAnOsError) {
    auto r = pondrik::write_file_atomically(dir_ / "no" / "state.json", "x");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("(os error 2)"), std::string::npos) << r.error();
    EXPECT_NE(r.error().find("\"" + (dir_ / "no" / "state.json").string() + "\""),
              std::string::npos)
        << r.error();
}

}  // namespace

namespace {

TEST(StaleTemporaryFilesTest, OnlyRegularFilesOfTheTemporaryPatternGo) {
    const fs::path dir =
        fs::temp_directory_path() / ("pondrik-stale-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "elsewhere");
    auto touch = [&](const fs::path& p) { std::ofstream(p) << "x"; };
    touch(dir / "elsewhere" / "target");
    const char* gone[] = {".config.json.tmp-Ab12Cd", ".pause_state.json.tmp-000000",
                          "..redacted_through.tmp-zZ9yY8"};
    const char* kept[] = {"config.json",
                          "config.json.tmp-Ab12Cd",    // not hidden
                          ".config.json.tmp-Ab12C",    // five characters
                          ".config.json.tmp-Ab12Cde",  // seven
                          ".config.json.tmp-Ab_2Cd",   // not a letter or digit
                          ".tmp-Ab12Cd",               // no name
                          ".config.json.tmp-Ab12Cd.bak"};
    for (const char* name : gone)
        touch(dir / name);
    for (const char* name : kept)
        touch(dir / name);
    // Bearing the name is not enough: a link (to a file or nowhere) and a folder stay, and so
    // does what the link leads to.
    fs::create_symlink(dir / "elsewhere" / "target", dir / ".goal_state.json.tmp-Link01");
    fs::create_symlink(dir / "missing", dir / ".goal_state.json.tmp-Link02");
    fs::create_directory(dir / ".goal_state.json.tmp-Fold01");

    EXPECT_EQ(pondrik::remove_stale_temporary_files(dir), 3u);
    for (const char* name : gone)
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / name))) << name;
    for (const char* name : kept)
        EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
    EXPECT_TRUE(fs::is_symlink(dir / ".goal_state.json.tmp-Link01"));
    EXPECT_TRUE(fs::is_symlink(dir / ".goal_state.json.tmp-Link02"));
    EXPECT_TRUE(fs::is_directory(dir / ".goal_state.json.tmp-Fold01"));
    EXPECT_TRUE(fs::is_regular_file(dir / "elsewhere" / "target"));
    EXPECT_EQ(pondrik::remove_stale_temporary_files(dir / "missing"), 0u);
    fs::remove_all(dir);
}

}  // namespace

#include "data_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("pondrik-data-dir-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        fs::remove_all(root_);
        ::unsetenv("XDG_DATA_HOME");
    }
    fs::path root_;
};

TEST_F(DataDirTest, PrefersAbsoluteXdgDataHomeAndCreatesPrivateDirectory) {
    ::setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    auto dir = pondrik::resolve_data_dir();
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, root_ / "xdg" / "com.brightfen.pondrik");
    struct stat st {};
    ASSERT_EQ(::stat(dir->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(DataDirTest, FallsBackToHomeWhenXdgIsRelative) {
    ::setenv("XDG_DATA_HOME", "relative/dir", 1);
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    auto dir = pondrik::data_dir_path();
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, fs::path(home) / ".local/share/com.brightfen.pondrik");
}

}  // namespace

#include "data_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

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
        ::unsetenv("XDG_RUNTIME_DIR");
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

TEST_F(DataDirTest, RuntimeFolderOnlyWhenItAndOursArePrivateToTheUser) {
    ::setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    const fs::path data = root_ / "xdg" / "com.brightfen.pondrik";
    const fs::path runtime = root_ / "run";
    const fs::path ours = runtime / "com.brightfen.pondrik";
    const fs::path elsewhere = root_ / "elsewhere";
    auto private_dir = [](const fs::path& p, mode_t mode = 0700) {
        fs::create_directories(p);
        ::chmod(p.c_str(), mode);
    };
    // Each case starts from a private runtime folder without ours in it.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool runtime_used;
    };
    const Case cases[] = {
        {"private, ours made", [] {}, true},
        {"private, ours there", [&] { private_dir(ours); }, true},
        {"writable by all", [&] { ::chmod(runtime.c_str(), 01777); }, false},
        {"open to the group", [&] { ::chmod(runtime.c_str(), 0750); }, false},
        {"ours open to others", [&] { private_dir(ours, 0777); }, false},
        {"ours a link to a private folder",
         [&] {
             private_dir(elsewhere);
             fs::create_directory_symlink(elsewhere, ours);
         },
         false},
        {"ours a file", [&] { std::ofstream(ours.string()) << ""; }, false},
        {"runtime a link to a private folder",
         [&] {
             fs::remove_all(runtime);
             private_dir(elsewhere);
             fs::create_directory_symlink(elsewhere, runtime);
         },
         false},
        // Only root can make a folder of another user.
        {"another user's ours",
         [&] {
             private_dir(ours);
             if (::geteuid() == 0) {
                 EXPECT_EQ(::chown(ours.c_str(), 65534, 65534), 0);
             }
         },
         ::geteuid() != 0},
    };
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(runtime);
        fs::remove_all(elsewhere);
        private_dir(runtime);
        c.prepare();
        auto dir = pondrik::resolve_runtime_dir();
        ASSERT_TRUE(dir);
        EXPECT_EQ(*dir, c.runtime_used ? ours : data);
    }
    // No runtime folder at all: the data folder.
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(pondrik::resolve_runtime_dir(), data);
}

}  // namespace

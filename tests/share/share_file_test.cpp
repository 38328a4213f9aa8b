#include "share/share_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace pondrik {
namespace {

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ShareFileNameTest, CleansSeparatorsAndControlCharacters) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", "pondrik-chart.png"},
        {"a/b\\c.png", "a_b_c.png"},
        {"a\tb\nc.png", "a_b_c.png"},
        {"x\x7F\xC2\x85y", "x__y"},
        {"G\xC3\xA2teau 2024.png", "G\xC3\xA2teau 2024.png"},
        {"..", ".."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clean_share_file_name(c.in), c.out) << c.in;
}

class ShareFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = std::filesystem::temp_directory_path() /
                ("pondrik-share-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(base_);
        folder_ = base_ / "share";
    }
    void TearDown() override { std::filesystem::remove_all(base_); }
    std::filesystem::path base_, folder_;
};

TEST_F(ShareFileTest, WritesIntoAPrivateFolderAndReplaces) {
    auto first = write_share_file(folder_, "", "one");
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(*first, folder_ / "pondrik-chart.png");
    struct stat st {};
    ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    auto second = write_share_file(folder_, "pondrik-chart.png", "two");
    ASSERT_TRUE(second);
    EXPECT_EQ(read_all(*second), "two");
}

TEST_F(ShareFileTest, PlantedLinkIsNotFollowed) {
    ASSERT_TRUE(write_share_file(folder_, "x", ""));
    std::filesystem::path victim = base_ / "victim";
    std::ofstream(victim) << "keep";
    std::filesystem::create_symlink(victim, folder_ / "chart.png");
    auto r = write_share_file(folder_, "chart.png", "png");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(read_all(victim), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(*r));
    EXPECT_EQ(read_all(*r), "png");
}

TEST_F(ShareFileTest, RefusesAFolderOthersCanEnterOrALinkedFolder) {
    std::filesystem::create_directory(folder_);
    ::chmod(folder_.c_str(), 0755);
    auto r = write_share_file(folder_, "a.png", "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("write temp png: ", 0), 0u);

    std::filesystem::path real = base_ / "real";
    std::filesystem::create_directory(real);
    ::chmod(real.c_str(), 0700);
    std::filesystem::create_directory_symlink(real, base_ / "linked");
    EXPECT_FALSE(write_share_file(base_ / "linked", "a.png", "x"));
    EXPECT_FALSE(std::filesystem::exists(real / "a.png"));
}

}  // namespace
}  // namespace pondrik

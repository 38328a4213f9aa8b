#include "framework/resource_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using pondrik::ResourceFolder;

class ResourceFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("pondrik-res-" + std::to_string(::getpid()));
        fs::remove_all(base_);
        root_ = base_ / "resources";
        fs::create_directories(root_ / "videos" / "alligator");
        std::ofstream(root_ / "videos" / "alligator" / "idle.mov") << "clip";
        std::ofstream(base_ / "secret.txt") << "secret";
        fs::create_directories(base_ / "outside");
        std::ofstream(base_ / "outside" / "x.mov") << "x";
        fs::create_symlink(base_ / "secret.txt", root_ / "link-out");
        fs::create_symlink(base_ / "outside", root_ / "dir-out");
        fs::create_symlink(root_ / "videos" / "alligator" / "idle.mov", root_ / "link-in");
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path base_, root_;
};

TEST_F(ResourceFolderTest, ServesOnlyRegularFilesThatResolveInsideTheFolder) {
    ResourceFolder folder(root_);
    const auto inside = fs::canonical(root_ / "videos/alligator/idle.mov");
    const std::string abs_root = root_.string();
    struct Case {
        std::string url_path;
        bool served;
    };
    const Case cases[] = {
        {abs_root + "/videos/alligator/idle.mov", true},
        {abs_root + "/videos/alligator/%69dle.mov", true},  // any byte may be encoded
        {"videos/alligator/idle.mov", true},                // relative to the folder
        {abs_root + "/link-in", true},                      // a link that stays inside
        {abs_root + "/videos/../../secret.txt", false},
        {abs_root + "/videos/%2e%2e/%2E%2E/secret.txt", false},
        {abs_root + "/videos/%2e%2e%2f%2e%2e%2fsecret.txt", false},
        {abs_root + "/link-out", false},
        {abs_root + "/dir-out/x.mov", false},
        {(base_ / "secret.txt").string(), false},
        {abs_root + "/videos/alligator", false},  // a folder, not a file
        {abs_root + "/videos/alligator/missing.mov", false},
        {abs_root + "/videos/alligator/idle.mov%00.txt", false},
        {abs_root + "/videos/alligator/idle.mov%zz", false},
        {abs_root + "-evil/videos/alligator/idle.mov", false},  // a sibling sharing the prefix
        {"", false},
    };
    for (const auto& c : cases) {
        auto file = folder.file_for_url_path(c.url_path);
        EXPECT_EQ(file.has_value(), c.served) << c.url_path;
        if (file && c.served) {
            EXPECT_EQ(*file, inside) << c.url_path;
        }
    }
}

TEST_F(ResourceFolderTest, JoinsRelativePathsAndRefusesEscapes) {
    ResourceFolder folder(root_);
    EXPECT_EQ(folder.join("videos/alligator"), root_ / "videos/alligator");
    EXPECT_EQ(folder.join("images/"), root_ / "images");
    EXPECT_EQ(folder.join("./videos/./x"), root_ / "videos/x");
    EXPECT_FALSE(folder.join("../secret.txt"));
    EXPECT_FALSE(folder.join("videos/../../x"));
    EXPECT_FALSE(folder.join("/etc/passwd"));
}

}  // namespace

#include "fs/held_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "../support/temp_dir.h"

namespace pondrik {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStem = "pondrik-tray-";

// The entries of `dir`, as sorted names; links and files are marked.
std::string listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (e.is_symlink())
            name += "@";
        else if (!e.is_directory())
            name += "=";
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names)
        out += n + " ";
    return out;
}

// A folder outside the swept one, which links in the swept one lead to.
struct Outside {
    explicit Outside(const fs::path& dir) : path(dir / "outside") {
        fs::create_directories(path / "deep");
        testing::write_file_text(path / "deep" / "keep.txt", "keep");
    }
    bool intact() const { return testing::read_file_text(path / "deep" / "keep.txt") == "keep"; }
    fs::path path;
};

// A leftover with files, a folder and a link leading out, as a crashed run would leave it.
void make_leftover(const fs::path& folder, const Outside& outside) {
    fs::create_directories(folder / "tree" / "bin");
    testing::write_file_text(folder / "package", "bytes");
    testing::write_file_text(folder / "tree" / "bin" / "pondrik", "program");
    fs::create_directory_symlink(outside.path, folder / "tree" / "link-out");
}

TEST(HeldFolderTest, PrivateWhileHeldAndGoneWithEverythingInItButNothingBeyond) {
    testing::TempDir dir("held");
    Outside outside(dir.path());
    fs::path swept = dir.path() / "swept";
    fs::create_directory(swept);
    fs::path path;
    {
        auto held = HeldFolder::create(swept, kStem);
        ASSERT_TRUE(held.ok()) << held.error();
        path = held->path();
        EXPECT_EQ(path.parent_path(), swept);
        const std::string name = path.filename().string();
        EXPECT_EQ(name.size(), std::string(kStem).size() + 6);
        EXPECT_EQ(name.rfind(kStem, 0), 0u);
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);

        make_leftover(path, outside);
        EXPECT_EQ(sweep_stale_folders(swept, kStem), 0);  // held: in use
        EXPECT_TRUE(fs::exists(path / "tree" / "bin" / "pondrik"));

        // Moving hands the folder over; the moved-from object removes nothing.
        HeldFolder moved = std::move(*held);
        EXPECT_EQ(moved.path(), path);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_EQ(listing(swept), "");
    EXPECT_TRUE(outside.intact());

    EXPECT_FALSE(HeldFolder::create(dir.path() / "missing", kStem).ok());
}

TEST(HeldFolderTest, SweepRemovesOnlyThisUsersUnheldFoldersOfTheName) {
    testing::TempDir dir("sweep");
    Outside outside(dir.path());
    fs::path swept = dir.path() / "swept";
    fs::create_directory(swept);

    struct Case {
        const char* name;
        enum { folder, leftover, link, file, foreign } kind;
        bool removed;
    } cases[] = {
        {"pondrik-tray-aZ09xy", Case::leftover, true},
        {"pondrik-tray-emptyA", Case::folder, true},
        {"pondrik-tray-abc12", Case::folder, false},    // too short
        {"pondrik-tray-abc1234", Case::folder, false},  // too long
        {"pondrik-tray-ab.123", Case::folder, false},   // not what mkdtemp makes
        {"other-tray-abc123", Case::leftover, false},   // another stem
        {"pondrik-tray-link00", Case::link, false},     // a link to a folder is never entered
        {"pondrik-tray-file00", Case::file, false},
        {"pondrik-tray-uid000", Case::foreign, false},  // another user's
    };
    int expected = 0;
    for (const auto& c : cases) {
        const fs::path p = swept / c.name;
        switch (c.kind) {
            case Case::folder:
                fs::create_directories(p);
                break;
            case Case::leftover:
                make_leftover(p, outside);
                break;
            case Case::link:
                fs::create_directory_symlink(outside.path, p);
                break;
            case Case::file:
                testing::write_file_text(p, "x");
                break;
            case Case::foreign:
                fs::create_directories(p);
                if (::geteuid() != 0)
                    fs::remove(p);  // only root can give a folder away
                else
                    ASSERT_EQ(::chown(p.c_str(), 4242, 4242), 0);
                break;
        }
        expected += c.removed;
    }
    auto held = HeldFolder::create(swept, kStem);
    ASSERT_TRUE(held.ok());
    const std::string held_name = held->path().filename().string();

    EXPECT_EQ(sweep_stale_folders(swept, kStem), expected);
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(fs::symlink_status(swept / c.name)), !c.removed) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(held->path()));
    EXPECT_TRUE(outside.intact());
    EXPECT_TRUE(fs::exists(swept / "pondrik-tray-link00" / "deep" / "keep.txt"));
    EXPECT_EQ(sweep_stale_folders(swept, kStem), 0);
    EXPECT_EQ(sweep_stale_folders(dir.path() / "missing", kStem), 0);
}

}  // namespace
}  // namespace pondrik

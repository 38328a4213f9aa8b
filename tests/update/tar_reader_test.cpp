#include "update/tar_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "../support/temp_dir.h"
#include "tar_builder.h"

namespace pondrik {
namespace {

namespace fs = std::filesystem;
using testing::TarEntry;

class TarReaderTest : public ::testing::Test {
protected:
    // Unpacks `bytes` into a fresh "dest" folder inside the test's folder.
    Result<void> unpack(const std::string& bytes) {
        testing::write_file_text(dir_.path() / "pkg.tar", bytes);
        fs::create_directories(dest());
        return unpack_tar(dir_.path() / "pkg.tar", dest());
    }
    fs::path dest() const { return dir_.path() / "stage" / "dest"; }
    testing::TempDir dir_{"tar"};
};

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

TEST_F(TarReaderTest, UnpacksFilesAndFoldersPlainOrCompressed) {
    const std::string tar = testing::make_tar({
        {"./", "", '5', 0755},
        {"./bin/", "", '5', 0700},
        {"./bin/pondrik", "#!/bin/sh\necho new\n", '0', 04775},
        {"share/pondrik/images/a.png", std::string(1500, 'p'), '0', 0600},
        {"share//pondrik/./empty.txt", "", '\0', 0666},
        testing::pax_path_entry("share/pondrik/" + std::string(120, 'l') + ".txt"),
        {"share/pondrik/short-name", "long", '0', 0644},
        {"././@LongLink", "share/pondrik/gnu-" + std::string(110, 'g') + std::string(1, '\0'), 'L'},
        {"share/pondrik/truncated-gnu-name", "gnu", '0', 0644},
    });
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        fs::remove_all(dest());
        ASSERT_TRUE(unpack(compressed ? testing::gzip(tar) : tar).ok());
        EXPECT_EQ(testing::read_file_text(dest() / "bin/pondrik"), "#!/bin/sh\necho new\n");
        EXPECT_EQ(mode_of(dest() / "bin/pondrik"), 0755u);  // no set-id bits, no group write
        EXPECT_EQ(mode_of(dest() / "bin"), 0755u);
        EXPECT_EQ(testing::read_file_text(dest() / "share/pondrik/images/a.png"),
                  std::string(1500, 'p'));
        EXPECT_EQ(mode_of(dest() / "share/pondrik/images/a.png"), 0644u);
        EXPECT_TRUE(fs::is_regular_file(dest() / "share/pondrik/empty.txt"));
        EXPECT_EQ(
            testing::read_file_text(dest() / ("share/pondrik/" + std::string(120, 'l') + ".txt")),
            "long");
        EXPECT_EQ(testing::read_file_text(dest() / ("share/pondrik/gnu-" + std::string(110, 'g'))),
                  "gnu");
        EXPECT_FALSE(fs::exists(dest() / "share/pondrik/short-name"));
    }
}

TEST_F(TarReaderTest, ReadsWhatTheTarToolWrites) {
    fs::path tree = dir_.path() / "tree";
    fs::create_directories(tree / "bin");
    fs::create_directories(tree / "share/pondrik/videos/alligator");
    testing::write_file_text(tree / "bin/pondrik", "program");
    fs::permissions(tree / "bin/pondrik", fs::perms(0755));
    testing::write_file_text(tree / "share/pondrik/videos/alligator/idle.webm", "clip");
    std::string command =
        "tar -czf '" + (dir_.path() / "made.tar.gz").string() + "' -C '" + tree.string() + "' .";
    ASSERT_EQ(std::system(command.c_str()), 0);
    fs::create_directories(dest());
    ASSERT_TRUE(unpack_tar(dir_.path() / "made.tar.gz", dest()).ok());
    EXPECT_EQ(testing::read_file_text(dest() / "bin/pondrik"), "program");
    EXPECT_EQ(mode_of(dest() / "bin/pondrik"), 0755u);
    EXPECT_EQ(testing::read_file_text(dest() / "share/pondrik/videos/alligator/idle.webm"), "clip");
}

TEST_F(TarReaderTest, RefusesWhatCouldReachOutsideOrIsNoPlainFile) {
    const TarEntry ok_file{"bin/pondrik", "x"};
    std::string damaged = testing::make_tar({ok_file});
    damaged[0] = 'c';  // the checksum no longer matches
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"absolute path", testing::make_tar({{"/tmp/evil", "x"}}), "absolute path"},
        {"parent component", testing::make_tar({{"../evil", "x"}}), "leaves the folder"},
        {"parent inside", testing::make_tar({{"bin/../../evil", "x"}}), "leaves the folder"},
        {"parent folder", testing::make_tar({{"../evil/", "", '5'}}), "leaves the folder"},
        {"pax parent", testing::make_tar({testing::pax_path_entry("../evil"), ok_file}),
         "leaves the folder"},
        {"pax parent behind a NUL",
         testing::make_tar({testing::pax_path_entry(std::string("..\0a/evil", 9)), ok_file}),
         "NUL"},
        {"symbolic link", testing::make_tar({{"bin/link", "", '2', 0777, "/etc/passwd"}}),
         "links are not allowed"},
        {"hard link", testing::make_tar({{"bin/link", "", '1', 0644, "/etc/passwd"}}),
         "links are not allowed"},
        {"character device", testing::make_tar({{"dev/null", "", '3'}}), "unsupported entry"},
        {"fifo", testing::make_tar({{"bin/fifo", "", '6'}}), "unsupported entry"},
        {"file twice", testing::make_tar({ok_file, ok_file}), "stands twice"},
        {"damaged header", damaged, "damaged tar header"},
        {"no end marker", testing::make_tar({ok_file}, false), "without its end marker"},
        {"cut inside a file",
         testing::make_tar({{"bin/big", std::string(2000, 'b')}}).substr(0, 1024), "truncated"},
        {"not an archive", std::string(1024, 'z'), "not a tar archive"},
        {"damaged compression", testing::gzip(testing::make_tar({ok_file})).substr(0, 30), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_.path() / "stage");
        auto result = unpack(c.bytes);
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().find(c.error), std::string::npos) << result.error();
        EXPECT_EQ(result.error().rfind("package: ", 0), 0u) << result.error();
        EXPECT_FALSE(fs::exists(dir_.path() / "stage" / "evil"));
        EXPECT_FALSE(fs::exists(dir_.path() / "evil"));
    }
}

TEST_F(TarReaderTest, DoesNotFollowALinkFoundInTheDestination) {
    fs::create_directories(dest());
    fs::create_directories(dir_.path() / "outside");
    fs::create_symlink(dir_.path() / "outside", dest() / "bin");
    testing::write_file_text(dir_.path() / "pkg.tar", testing::make_tar({{"bin/pondrik", "x"}}));
    EXPECT_FALSE(unpack_tar(dir_.path() / "pkg.tar", dest()).ok());
    EXPECT_FALSE(fs::exists(dir_.path() / "outside" / "pondrik"));
}

}  // namespace
}  // namespace pondrik

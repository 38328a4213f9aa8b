#include "framework/resident_pages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using pondrik::clean_file_mappings;

// An smaps entry: header line, then the fields that decide.
std::string entry(const std::string& header, int rss, int private_dirty, int anonymous) {
    return header + "\nSize:               64 kB\nRss:              " + std::to_string(rss) +
           " kB\nPss:                8 kB\nShared_Clean:       8 kB\nShared_Dirty:       0 kB\n"
           "Private_Clean:      0 kB\nPrivate_Dirty:      " +
           std::to_string(private_dirty) + " kB\nAnonymous:          " + std::to_string(anonymous) +
           " kB\nSwap:               0 kB\nVmFlags: rd mr mw me\n";
}

TEST(CleanFileMappings, OnlyUnmodifiedPrivateReadOnlyFileMappingsQualify) {
    struct Case {
        const char* header;
        int private_dirty, anonymous;
        bool qualifies;
    };
    const Case cases[] = {
        {"7f0000000000-7f0000010000 r-xp 00001000 08:01 1234 /usr/lib/libfoo.so.1", 0, 0, true},
        {"7f0000000000-7f0000010000 r--p 00000000 08:01 1234 /usr/lib/libfoo.so.1", 0, 0, true},
        // relocated data, write-protected after relocation: its pages exist nowhere else
        {"7f0000000000-7f0000010000 r--p 00020000 08:01 1234 /usr/lib/libfoo.so.1", 8, 8, false},
        {"7f0000000000-7f0000010000 r--p 00020000 08:01 1234 /usr/lib/libfoo.so.1", 0, 4, false},
        // a file just written: its pages are dirty in the page cache, which still holds them
        {"7f0000000000-7f0000010000 r-xp 00001000 08:01 1234 /tmp/build/libnew.so", 16, 0, true},
        {"7f0000000000-7f0000010000 rw-p 00030000 08:01 1234 /usr/lib/libfoo.so.1", 0, 0, false},
        {"7f0000000000-7f0000010000 r--s 00000000 08:01 1234 /usr/share/fonts/a.ttf", 0, 0, false},
        {"7f0000000000-7f0000010000 ---p 00000000 08:01 1234 /usr/lib/libfoo.so.1", 0, 0, false},
        {"7f0000000000-7f0000010000 r--p 00000000 00:00 0 ", 0, 0, false},
        {"7f0000000000-7f0000010000 r-xp 00000000 00:00 0 [vdso]", 0, 0, false},
        {"7f0000000000-7f0000010000 r--p 00000000 00:06 88 /dev/dri/renderD128", 0, 0, false},
        {"7f0000000000-7f0000010000 r--p 00000000 00:01 77 /memfd:wayland-shm (deleted)", 0, 0,
         false},
        {"7f0000000000-7f0000010000 r-xp 00000000 08:01 99 /usr/lib/libgone.so (deleted)", 0, 0,
         false},
    };
    for (const Case& c : cases) {
        std::istringstream in(entry(c.header, 16, c.private_dirty, c.anonymous));
        auto ranges = clean_file_mappings(in);
        EXPECT_EQ(ranges.size(), c.qualifies ? 1u : 0u) << c.header;
        if (c.qualifies && ranges.size() == 1) {
            EXPECT_EQ(ranges[0].start, 0x7f0000000000u);
            EXPECT_EQ(ranges[0].end, 0x7f0000010000u);
        }
    }
}

TEST(CleanFileMappings, FieldsBelongToTheirOwnMapping) {
    // A dirty mapping followed by a clean one, and a path with spaces.
    std::istringstream in(
        entry("7f0000000000-7f0000010000 r--p 00000000 08:01 1 /usr/lib/a.so", 16, 16, 16) +
        entry("7f0000010000-7f0000020000 r-xp 00010000 08:01 2 /opt/my app/b.so", 16, 0, 0) +
        "not a header\n");
    auto ranges = clean_file_mappings(in);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].start, 0x7f0000010000u);
}

// The resident size of the mapping that holds `address`, from this process's smaps.
long rss_kb_at(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long start = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2 &&
            line.find(':') > line.find(' ')) {
            inside = start <= a && a < end;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            return std::stol(line.substr(4));
        }
    }
    return -1;
}

// Read-only data of this program, a page or more, file-backed.
alignas(65536) const char kReadOnlyData[65536 * 2] = "as in the file";

TEST(ReleaseLibraryPages, DropsLibraryPagesAndTheProcessRunsOn) {
    // This program's code is a library-like segment read from its file.
    const void* code = reinterpret_cast<const void*>(&rss_kb_at);
    volatile char sum = 0;
    for (std::size_t i = 0; i < sizeof kReadOnlyData; i += 4096) {
        sum = static_cast<char>(sum + kReadOnlyData[i]);
    }
    const long data_before = rss_kb_at(kReadOnlyData);
    ASSERT_GE(data_before, 64);
    ASSERT_GT(rss_kb_at(code), 0);

    auto released = pondrik::release_library_pages();
    EXPECT_GT(released.mappings, 0u);
    EXPECT_GT(released.resident_bytes, 0u);
    EXPECT_LT(rss_kb_at(kReadOnlyData), data_before);
    // Code and constants come back on their next use.
    EXPECT_STREQ(kReadOnlyData, "as in the file");
}

TEST(ReleaseLibraryPages, KeepsPagesThatExistNowhereElse) {
    // A page of a library's read-only segment that was written in memory (as a debugger's
    // breakpoint or a text relocation does) must not fall back to the file's content.
    const long page = sysconf(_SC_PAGESIZE);
    char* target = const_cast<char*>(kReadOnlyData) + 65536;
    ASSERT_EQ(mprotect(target, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE), 0);
    std::strcpy(target, "written in memory");
    ASSERT_EQ(mprotect(target, static_cast<std::size_t>(page), PROT_READ), 0);

    pondrik::release_library_pages();
    EXPECT_STREQ(target, "written in memory");
}

}  // namespace

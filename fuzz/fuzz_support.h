#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "../tests/support/removed_folder.h"

// What the fuzz targets share: a fresh private folder per run, and a loud stop when a check
// fails (libFuzzer keeps the input that got there).

namespace pondrik::fuzz {

[[noreturn]] inline void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "fuzz check failed: %s\n%.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

inline void check(bool ok, const char* what, std::string_view detail = {}) {
    if (!ok) {
        fail(what, detail);
    }
}

// A folder of its own for one run, removed with the object.
class RunFolder : public testing::RemovedFolder {
public:
    RunFolder() : RemovedFolder(made_folder()) {}

private:
    static std::filesystem::path made_folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pondrik-fuzz-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            fail("mkdtemp");
        }
        return pattern;
    }
};

}  // namespace pondrik::fuzz

#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "removed_folder.h"

namespace pondrik::testing {

// A fresh folder for the running test, named after it, removed at the end.
class TempDir : public RemovedFolder {
public:
    explicit TempDir(std::string_view prefix) : RemovedFolder(fresh_folder(prefix)) {}

private:
    static std::filesystem::path fresh_folder(std::string_view prefix) {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("pondrik-" + std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path;
    }
};

inline std::string read_file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_file_text(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace pondrik::testing

#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pondrik::test {

// A private folder of shell-script companions, removed with the fixture.
class CompanionFolder {
public:
    CompanionFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "llm-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    ~CompanionFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    const std::filesystem::path& dir() const { return dir_; }

    // Writes an executable /bin/sh script with `body` and returns its path.
    std::filesystem::path script(const std::string& name, const std::string& body,
                                 mode_t mode = 0755) const {
        const std::filesystem::path path = dir_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), mode);
        return path;
    }

    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path dir_;
};

inline std::filesystem::path scripted_companion() {
    return std::filesystem::path(PONDRIK_FIXTURES_DIR) / "llm" / "scripted-companion.sh";
}

}  // namespace pondrik::test

#pragma once

#include <filesystem>
#include <system_error>
#include <utility>

namespace pondrik::testing {

// A folder that a test or fuzz target made for itself, removed with all it holds when the object
// goes. Shared by the tests' TempDir and the fuzz targets' RunFolder, which differ only in how
// they name and make it.
class RemovedFolder {
public:
    explicit RemovedFolder(std::filesystem::path path) : path_(std::move(path)) {}
    ~RemovedFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    RemovedFolder(const RemovedFolder&) = delete;
    RemovedFolder& operator=(const RemovedFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace pondrik::testing

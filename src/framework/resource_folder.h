#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pondrik {

// The application's resource folder and the only way to reach files in it. Every answer is a path
// inside the folder: ".." components, percent-encoded dots and symbolic links that lead out of it
// are refused. Thread safety: const members may be called from any thread.
class ResourceFolder {
public:
    explicit ResourceFolder(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }

    // The folder joined with a relative path given by a page ("videos/alligator"); the result need
    // not exist. None for an absolute path, a ".." component or a NUL byte.
    std::optional<std::filesystem::path> join(std::string_view relative) const;

    // The existing regular file an asset address points at. `url_path` is the address's path,
    // still percent-encoded: an absolute file path ("/…/resources/videos/a/idle.mov") or one
    // relative to the folder. None unless the decoded path is free of ".." components and its
    // fully resolved form (symbolic links followed) is a regular file inside the folder.
    std::optional<std::filesystem::path> file_for_url_path(std::string_view url_path) const;

private:
    std::filesystem::path root_;
};

// Percent-decodes an address path; none when an escape is malformed or decodes to a NUL byte.
std::optional<std::string> percent_decode(std::string_view text);

// Where the program finds its resource folder: "resources" beside the executable in the build
// tree, else "../share/pondrik" from the executable's folder when installed.
std::filesystem::path default_resource_dir();

}  // namespace pondrik

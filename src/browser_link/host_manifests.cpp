#include "browser_link/host_manifests.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fs/atomic_file.h"
#include "fs/read_file.h"
#include "json/writer.h"

namespace pondrik {

std::optional<std::filesystem::path> user_config_dir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg);
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".config";
    }
    return std::nullopt;
}

std::string host_manifest_text(const std::filesystem::path& host_program) {
    std::string text = "{\n  \"name\": ";
    json::append_quoted(text, kBrowserHostName);
    text += ",\n  \"description\": \"Pondrik: the browser's front tab, for the desktop pet\",\n";
    text += "  \"path\": ";
    json::append_quoted(text, host_program.native());
    text += ",\n  \"type\": \"stdio\",\n  \"allowed_origins\": [";
    json::append_quoted(text, "chrome-extension://" + std::string(kBrowserExtensionId) + "/");
    text += "]\n}\n";
    return text;
}

std::vector<std::filesystem::path> register_browser_host(
    const std::filesystem::path& config_dir, const std::filesystem::path& host_program) {
    const std::string manifest = host_manifest_text(host_program);
    const std::string file_name = std::string(kBrowserHostName) + ".json";
    std::vector<std::filesystem::path> written;
    for (std::string_view browser : kChromiumProfileFolders) {
        const std::filesystem::path profile = config_dir / browser;
        struct stat info {};
        if (::stat(profile.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            continue;
        }
        const std::filesystem::path hosts = profile / "NativeMessagingHosts";
        if (::mkdir(hosts.c_str(), 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "[pondrik] cannot make %s: %s\n", hosts.c_str(),
                         std::strerror(errno));
            continue;
        }
        const std::filesystem::path path = hosts / file_name;
        if (read_file_text(path).value_or(std::string()) != manifest) {
            if (Result<void> done = write_file_atomically(path, manifest); !done) {
                std::fprintf(stderr, "[pondrik] cannot write %s: %s\n", path.c_str(),
                             done.error().c_str());
                continue;
            }
        }
        written.push_back(path);
    }
    return written;
}

}  // namespace pondrik

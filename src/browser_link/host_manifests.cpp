#include "browser_link/host_manifests.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "activity/desktop_entries.h"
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

BrowserInstallDirs BrowserInstallDirs::from_environment() {
    BrowserInstallDirs dirs;
    std::string_view list;
    if (const char* path = std::getenv("PATH")) {
        list = path;
    }
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view dir = list.substr(0, colon);
        if (!dir.empty() && dir[0] == '/') {
            dirs.programs.emplace_back(dir);
        }
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    dirs.applications = DesktopEntries::applications_dirs_from_environment();
    return dirs;
}

bool is_browser_installed(const ChromiumBrowser& browser, const BrowserInstallDirs& dirs) {
    for (std::string_view name : browser.names) {
        if (name.empty()) {
            continue;
        }
        for (const std::filesystem::path& dir : dirs.programs) {
            if (::access((dir / name).c_str(), X_OK) == 0) {
                return true;
            }
        }
        for (const std::filesystem::path& dir : dirs.applications) {
            if (::access((dir / (std::string(name) + ".desktop")).c_str(), F_OK) == 0) {
                return true;
            }
        }
    }
    return false;
}

namespace {

bool is_folder(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes `path` and the folders above it that are missing, private to the user as a browser makes
// its own; false (logged) when that fails.
bool make_folders(const std::filesystem::path& path) {
    if (is_folder(path)) {
        return true;
    }
    if (path.has_relative_path() && !make_folders(path.parent_path())) {
        return false;
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "[pondrik] cannot make %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::filesystem::path> register_browser_host(const std::filesystem::path& config_dir,
                                                         const std::filesystem::path& host_program,
                                                         const BrowserInstallDirs& installed) {
    const std::string manifest = host_manifest_text(host_program);
    const std::string file_name = std::string(kBrowserHostName) + ".json";
    std::vector<std::filesystem::path> written;
    for (const ChromiumBrowser& browser : kChromiumBrowsers) {
        const std::filesystem::path profile = config_dir / browser.folder;
        if (!is_folder(profile) && !is_browser_installed(browser, installed)) {
            continue;
        }
        const std::filesystem::path hosts = profile / "NativeMessagingHosts";
        if (!make_folders(hosts)) {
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

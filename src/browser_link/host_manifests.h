#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondrik {

// The native-messaging host's name, as the extension asks for it.
inline constexpr std::string_view kBrowserHostName = "com.brightfen.pondrik";
// The extension's id, fixed by the public key in its manifest: the only origin the host serves.
inline constexpr std::string_view kBrowserExtensionId = "lhfejnhhnoomilcpgihijjobbgbeeehe";
// The host program, beside the main program.
inline constexpr std::string_view kBrowserHostProgram = "pondrik-browser-host";

// A Chromium-family browser: its per-user folder under the user's configuration folder, in which
// it looks for hosts in "NativeMessagingHosts", and the names its program and its desktop entry
// are installed under (an empty name stands for none).
struct ChromiumBrowser {
    std::string_view folder;
    std::array<std::string_view, 2> names;
};

inline constexpr std::array<ChromiumBrowser, 10> kChromiumBrowsers = {{
    {"chromium", {"chromium", "chromium-browser"}},
    {"google-chrome", {"google-chrome", "google-chrome-stable"}},
    {"google-chrome-beta", {"google-chrome-beta", ""}},
    {"google-chrome-unstable", {"google-chrome-unstable", ""}},
    {"BraveSoftware/Brave-Browser", {"brave-browser", "brave"}},
    {"microsoft-edge", {"microsoft-edge", "microsoft-edge-stable"}},
    {"microsoft-edge-beta", {"microsoft-edge-beta", ""}},
    {"microsoft-edge-dev", {"microsoft-edge-dev", ""}},
    {"vivaldi", {"vivaldi", "vivaldi-stable"}},
    {"vivaldi-snapshot", {"vivaldi-snapshot", ""}},
}};

// Where an installed browser shows: folders of programs ($PATH) and of desktop entries.
struct BrowserInstallDirs {
    std::vector<std::filesystem::path> programs;
    std::vector<std::filesystem::path> applications;

    static BrowserInstallDirs from_environment();
};

// Whether `browser` has a program or a desktop entry under one of its names in `dirs`.
bool is_browser_installed(const ChromiumBrowser& browser, const BrowserInstallDirs& dirs);

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute; none without either.
std::optional<std::filesystem::path> user_config_dir();

// The host manifest that lets our extension, and only it, start `host_program`.
std::string host_manifest_text(const std::filesystem::path& host_program);

// Writes the host manifest into the host folder of every browser whose folder exists under
// `config_dir` or that is installed (so that it is in place before the browser's first run),
// creating only the folders on the way there; a manifest that already reads the same is left as
// it is, and nothing else there is touched. Answers the manifests now in place; failures are
// logged and skipped. Cheap enough to repeat whenever browser access is looked at.
std::vector<std::filesystem::path> register_browser_host(const std::filesystem::path& config_dir,
                                                         const std::filesystem::path& host_program,
                                                         const BrowserInstallDirs& installed = {});

}  // namespace pondrik

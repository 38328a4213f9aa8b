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

// The per-user folders of the Chromium-family browsers, under the user's configuration folder;
// each looks for hosts in "NativeMessagingHosts" inside its own.
inline constexpr std::array<std::string_view, 10> kChromiumProfileFolders = {
    "chromium",
    "google-chrome",
    "google-chrome-beta",
    "google-chrome-unstable",
    "BraveSoftware/Brave-Browser",
    "microsoft-edge",
    "microsoft-edge-beta",
    "microsoft-edge-dev",
    "vivaldi",
    "vivaldi-snapshot",
};

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute; none without either.
std::optional<std::filesystem::path> user_config_dir();

// The host manifest that lets our extension, and only it, start `host_program`.
std::string host_manifest_text(const std::filesystem::path& host_program);

// Writes the host manifest into the host folder of every browser whose folder exists under
// `config_dir`, creating only that "NativeMessagingHosts" folder when missing; a manifest that
// already reads the same is left as it is, and nothing else there is touched. Answers the
// manifests now in place; failures are logged and skipped.
std::vector<std::filesystem::path> register_browser_host(const std::filesystem::path& config_dir,
                                                         const std::filesystem::path& host_program);

}  // namespace pondrik

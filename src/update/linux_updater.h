#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app_context.h"
#include "update/http_fetch.h"
#include "update/manifest.h"
#include "update/minisign.h"
#include "update/update_check.h"

namespace pondrik {

struct LinuxUpdaterSettings {
    std::string endpoint;  // the update manifest's address
    std::string pubkey;    // the build setting: Base64 of a minisign public-key text
    std::string running_version;
    std::string platform_key = update_platform_key();
    std::filesystem::path install_prefix;  // replaced as a whole by an update
    std::string program = "pondrik";       // bin/<program> in the package
    FetchLimits manifest_limits{15, 30, 30};
    FetchLimits package_limits{15, 3600, 30};
    // A package is the program with its clips and pictures: far below this.
    std::uint64_t max_package_bytes = std::uint64_t{1} << 30;
};

// The update service on Linux: the manifest and the package over https (libcurl), the package's
// name checked against its signature's trusted comment before the download, the minisign
// signature checked over the whole file before anything is unpacked, the package (a tar
// archive of the install prefix) unpacked into a staging folder beside the prefix and swapped in
// with a rename. Thread safety: one check or install at a time per object (the update flag
// guarantees it); the offer found by check() is kept for download_and_install().
class LinuxUpdater : public Updater {
public:
    // Fails when the key cannot be read or the endpoint is no allowed address.
    static Result<std::shared_ptr<LinuxUpdater>> create(LinuxUpdaterSettings settings);

    Result<std::optional<AvailableUpdate>> check() override;
    Result<void> download_and_install(
        const AvailableUpdate& update,
        const std::function<void(std::uint64_t, std::optional<std::uint64_t>)>& on_chunk,
        const std::function<void()>& on_finish) override;

private:
    LinuxUpdater(LinuxUpdaterSettings settings, MinisignKey key)
        : settings_(std::move(settings)), key_(key) {}

    LinuxUpdaterSettings settings_;
    MinisignKey key_;
    std::mutex mutex_;
    std::optional<UpdateOffer> offer_;
};

// The updater of the running program from the application's updater settings (endpoint and key)
// and its version, with the install prefix taken from where the program runs.
Result<std::shared_ptr<Updater>> obtain_updater(const UpdaterConfig& config,
                                                const std::string& running_version);

}  // namespace pondrik

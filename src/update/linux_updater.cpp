#include "update/linux_updater.h"

#include "update/install_tree.h"
#include "update/package_name.h"
#include "update/tar_reader.h"

namespace pondrik {

namespace {

// A manifest is a few hundred bytes; anything near this is no manifest.
constexpr std::size_t kMaxManifest = 1 << 20;

}  // namespace

Result<std::shared_ptr<LinuxUpdater>> LinuxUpdater::create(LinuxUpdaterSettings settings) {
    if (settings.pubkey.empty())
        return Error{"no public key for update packages is configured"};
    auto key = parse_minisign_key(settings.pubkey);
    if (!key)
        return Error{key.error()};
    if (!fetch_address_allowed(settings.endpoint))
        return Error{"the update address is not an https address: " + settings.endpoint};
    return std::shared_ptr<LinuxUpdater>(new LinuxUpdater(std::move(settings), *key));
}

Result<std::optional<AvailableUpdate>> LinuxUpdater::check() {
    // What an update that never finished left beside the prefix goes even when none is offered.
    if (!settings_.install_prefix.empty())
        sweep_staging_folders(settings_.install_prefix);
    auto text = fetch_text(settings_.endpoint, settings_.manifest_limits, kMaxManifest);
    if (!text)
        return Error{text.error()};
    auto offer = read_update_manifest(*text, settings_.running_version, settings_.platform_key);
    if (!offer)
        return Error{offer.error()};
    std::lock_guard lock(mutex_);
    offer_ = *offer;
    if (!offer_)
        return std::optional<AvailableUpdate>{};
    return std::optional<AvailableUpdate>{AvailableUpdate{offer_->version, offer_->notes}};
}

Result<void> LinuxUpdater::download_and_install(
    const AvailableUpdate& update,
    const std::function<void(std::uint64_t, std::optional<std::uint64_t>)>& on_chunk,
    const std::function<void()>& on_finish) {
    std::optional<UpdateOffer> offer;
    {
        std::lock_guard lock(mutex_);
        offer = offer_;
    }
    if (!offer || offer->version != update.version)
        return Error{"version " + update.version + " was not offered"};

    auto signature = read_minisign_signature(key_, offer->signature);
    if (!signature)
        return Error{signature.error()};
    const std::optional<std::string> signed_name = signed_file_name(*signature);
    if (!signed_name)
        return Error{"signature: the trusted comment names no file"};
    if (auto named =
            check_package_name(*signed_name, offer->url, offer->version, settings_.platform_key);
        !named) {
        return named;
    }

    auto staging = create_staging_folder(settings_.install_prefix);
    if (!staging)
        return Error{staging.error()};
    const std::filesystem::path package = staging->path() / "package";
    if (auto fetched = fetch_to_file(offer->url, package, settings_.package_limits,
                                     settings_.max_package_bytes, on_chunk);
        !fetched) {
        return fetched;
    }
    if (on_finish)
        on_finish();
    // Nothing of the package is read as an archive before the whole file passed the signature.
    if (auto verified = verify_minisign_file(key_, package, *signature); !verified)
        return verified;

    const std::filesystem::path tree = staging->path() / "tree";
    std::error_code ec;
    if (!std::filesystem::create_directory(tree, ec))
        return Error{"cannot unpack the update: " + ec.message()};
    if (auto unpacked = unpack_tar(package, tree); !unpacked)
        return unpacked;
    if (auto ours = check_replaceable(settings_.install_prefix, tree, settings_.program); !ours)
        return ours;
    return swap_in_tree(tree, settings_.install_prefix);
}

Result<std::shared_ptr<Updater>> obtain_updater(const UpdaterConfig& config,
                                                const std::string& running_version) {
    LinuxUpdaterSettings settings;
    if (config.endpoints.empty())
        return Error{"no update address is configured"};
    settings.endpoint = config.endpoints.front();
    settings.pubkey = config.pubkey;
    settings.running_version = running_version;
    std::error_code ec;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto prefix = ec ? Result<std::filesystem::path>(
                           Error{"cannot find the running program: " + ec.message()})
                     : install_prefix_of(executable);
    if (prefix) {
        settings.install_prefix = *prefix;
        settings.program = executable.filename().string();
    }
    // A missing key says more than a build tree does, so it is reported first.
    auto updater = LinuxUpdater::create(std::move(settings));
    if (!updater)
        return Error{updater.error()};
    if (!prefix)
        return Error{prefix.error()};
    return std::shared_ptr<Updater>(*updater);
}

}  // namespace pondrik

#include "update/manifest.h"

#include "json/parse.h"
#include "text/base64.h"
#include "update/minisign.h"
#include "update/version.h"

namespace pondrik {

std::string update_platform_key() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#else
    return "linux-unknown";
#endif
}

namespace {

const json::Value* string_member(const json::Value& object, std::string_view key) {
    const json::Value* v = object.find(key);
    return v && v->is_string() ? v : nullptr;
}

}  // namespace

Result<std::optional<UpdateOffer>> read_update_manifest(std::string_view text,
                                                        std::string_view running_version,
                                                        std::string_view platform_key) {
    auto parsed = json::parse(text);
    if (!parsed)
        return Error{"update manifest: " + parsed.error()};
    const json::Value& root = *parsed;
    if (!root.is_object())
        return Error{"update manifest: not a JSON object"};
    const json::Value* version = string_member(root, "version");
    if (!version)
        return Error{"update manifest: no version"};
    auto offered = parse_semver(version->text());
    if (!offered)
        return Error{"update manifest: invalid version \"" + version->text() + "\""};
    auto running = parse_semver(running_version);
    if (!running)
        return Error{"invalid running version \"" + std::string(running_version) + "\""};
    if (compare_semver(*offered, *running) <= 0)
        return std::optional<UpdateOffer>{};

    const json::Value* platforms = root.find("platforms");
    const json::Value* entry =
        platforms && platforms->is_object() ? platforms->find(platform_key) : nullptr;
    if (!entry || !entry->is_object()) {
        return Error{"update manifest: no package for " + std::string(platform_key)};
    }
    const json::Value* url = string_member(*entry, "url");
    const json::Value* signature = string_member(*entry, "signature");
    if (!url || !signature)
        return Error{"update manifest: package without url or signature"};

    UpdateOffer offer;
    offer.version = version->text();
    if (const json::Value* notes = string_member(root, "notes"))
        offer.notes = notes->text();
    offer.url = url->text();
    offer.signature = signature->text();
    if (offer.signature.rfind("untrusted comment: ", 0) != 0) {
        auto decoded = decode_base64(offer.signature);
        if (!decoded)
            return Error{"update manifest: signature: " + decoded.error()};
        offer.signature = std::move(*decoded);
    }
    return std::optional<UpdateOffer>{std::move(offer)};
}

}  // namespace pondrik

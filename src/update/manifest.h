#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace pondrik {

// An update the manifest offers for this platform.
struct UpdateOffer {
    std::string version;               // shown unchanged
    std::optional<std::string> notes;  // release notes
    std::string url;                   // the package: a tar archive of the install prefix
    std::string signature;             // minisign signature text of the package
};

// This platform's key in the manifest's "platforms" object.
std::string update_platform_key();

// Reads the update manifest:
//   {"version": "0.1.71", "notes": "...", "platforms": {"linux-x86_64": {"url": "https://...",
//    "signature": "<minisign signature text, or its Base64>"}}}
// Answers an offer only when the manifest's version is newer than `running_version`; nullopt when
// it is not. A manifest without an entry for `platform_key` is an error.
Result<std::optional<UpdateOffer>> read_update_manifest(std::string_view text,
                                                        std::string_view running_version,
                                                        std::string_view platform_key);

}  // namespace pondrik

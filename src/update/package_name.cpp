#include "update/package_name.h"

#include "text/error_text.h"
#include "update/http_fetch.h"

namespace pondrik {
namespace {

bool word_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether `name` holds `release` as a whole, not inside a longer version or word:
// "0.2.0-linux-x86_64" is not in "10.2.0-linux-x86_64" nor in "0.2.0-linux-x86_64v2".
bool carries(std::string_view name, std::string_view release) {
    for (std::size_t at = name.find(release); at != std::string_view::npos;
         at = name.find(release, at + 1)) {
        const std::size_t end = at + release.size();
        const bool starts = at == 0 || (!word_char(name[at - 1]) && name[at - 1] != '.');
        const bool ends = end == name.size() || !word_char(name[end]);
        if (starts && ends)
            return true;
    }
    return false;
}

}  // namespace

Result<void> check_package_name(std::string_view signed_name, const std::string& url,
                                std::string_view version, std::string_view platform_key) {
    const std::string name = address_file_name(url);
    if (name.empty() || name != signed_name) {
        return Error{"the signature was made for " + quote_path(std::string(signed_name)) +
                     ", not for " + quote_path(name)};
    }
    // The version and the platform key side by side, so that a pre-release's package
    // ("0.2.0-rc.1-linux-x86_64") never passes for the release ("0.2.0").
    if (version.empty() || platform_key.empty() ||
        !carries(name, std::string(version) + "-" + std::string(platform_key))) {
        return Error{"the package " + quote_path(name) + " is not version " + std::string(version) +
                     " for " + std::string(platform_key)};
    }
    return {};
}

}  // namespace pondrik

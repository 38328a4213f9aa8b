#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace pondrik {

// Binds a package to the release the manifest offers. The manifest's version and platform are not
// signed, only the package and the signature's trusted comment are; so the file name that the
// trusted comment names must be the download address's file name, and that name must carry the
// offered version and the platform key, joined by "-" (pondrik-0.2.0-linux-x86_64.tar.gz).
// Otherwise an older signed package, or another platform's, could be offered under any version.
Result<void> check_package_name(std::string_view signed_name, const std::string& url,
                                std::string_view version, std::string_view platform_key);

}  // namespace pondrik

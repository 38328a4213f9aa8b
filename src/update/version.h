#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondrik {

// A semantic version: three numbers and an optional pre-release ("1.2.0-beta.2"); build metadata
// after "+" is ignored. A leading "v" is accepted.
struct SemVer {
    unsigned long long major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre;  // empty: a release
};

std::optional<SemVer> parse_semver(std::string_view text);

// <0, 0 or >0; a pre-release sorts before its release.
int compare_semver(const SemVer& a, const SemVer& b);

}  // namespace pondrik

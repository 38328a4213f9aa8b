#pragma once

#include <string>
#include <string_view>

namespace pondrik {

// Full Unicode lower-casing (language-independent rules, so "İ" becomes "i̇" and "ΑΣ" becomes
// "ας"), which every pattern match of the activity rules applies to both sides. Bytes that are
// not UTF-8 become U+FFFD.
std::string to_lower(std::string_view utf8);

}  // namespace pondrik

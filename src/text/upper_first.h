#pragma once

#include <string>
#include <string_view>

namespace pondrik {

// The text with its first character upper-cased by the full Unicode rules (which may give more
// than one character: "ß" becomes "SS") and the rest unchanged. Bytes that are not UTF-8 at the
// start are kept as they are.
std::string upper_first(std::string_view utf8);

}  // namespace pondrik

#pragma once

#include <string>
#include <string_view>

namespace pondrik {

// Full Unicode lower-casing of UTF-8 text (invalid sequences become U+FFFD).
std::string lower_text(std::string_view text);

}  // namespace pondrik

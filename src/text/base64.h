#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace pondrik {

// Base64 (standard alphabet, padding required) to bytes; nullopt on any other character.
Result<std::string> decode_base64(std::string_view text);

}  // namespace pondrik

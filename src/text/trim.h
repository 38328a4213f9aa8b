#pragma once

#include <string_view>

namespace pondrik {

// `s` without leading and trailing ASCII white space (blank, tab, line feed, carriage return,
// form feed, vertical tab).
std::string_view trim_ascii(std::string_view s);

}  // namespace pondrik

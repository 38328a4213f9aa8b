#pragma once

#include <string_view>

namespace pondrik {

// `s` without leading and trailing ASCII white space (blank, tab, line feed, carriage return,
// form feed, vertical tab).
std::string_view trim_ascii(std::string_view s);

// `s` without leading and trailing Unicode white space (such as U+00A0 or U+3000 besides the
// ASCII ones). A byte that is not UTF-8 ends the trimming on its side.
std::string_view trim_unicode(std::string_view s);

}  // namespace pondrik

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pondrik::llm {

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD, one replacement per maximal
// ill-formed subpart (as the Unicode standard recommends).
std::string replace_invalid_utf8(std::string_view text);

// Full Unicode lower-casing, independent of any locale.
std::string lower_case(std::string_view text);

// The text without white space and line breaks at either end: tab, line feed to carriage return,
// U+0085, U+2028, U+2029 and every space separator (general category Zs).
std::string_view trim(std::string_view text);

// The pieces between runs of the white space and line breaks of trim(), empty pieces left out.
std::vector<std::string_view> split_words(std::string_view text);

}  // namespace pondrik::llm

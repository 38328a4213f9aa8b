#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Checks and clean-up of the companion's takeaway and distraction texts before they are shown.
// Pure functions of their arguments.

namespace pondrik {

// Drops "*", "_" and "`" anywhere and bracketed text with its brackets (nesting counts, a stray
// "]" goes alone, an unclosed "[" drops the rest); collapses white space runs to one blank and
// removes a blank before , . ! ? ; :
std::string strip_hint_brackets(std::string_view text);

// Runs of Unicode letters, digits and the ASCII apostrophe.
std::vector<std::string> split_words(std::string_view text);

// Whether lower-cased `text` says the goal of the metric whose word begins with `stem` ("focus",
// "switch", "distract") was reached: a completion word not just after a negator, followed within
// eight words by a word beginning with the stem and a goal word.
bool claims_goal_done(std::string_view text, std::string_view stem);

// Whether lower-cased `text` turns the comparison the wrong way round, compares with an earlier
// period without saying "so far" or the like, or praises a rise in app switches.
bool takeaway_misstates_comparison(std::string_view text, std::int64_t focus_delta_secs,
                                   std::int64_t switches_delta);

}  // namespace pondrik

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pondrik::llm {

// The category a classification answer names: the first of the valid categories, in their own
// order, whose letters occur in the answer once case, punctuation and hyphens are set aside.
std::optional<std::string> clean_category(std::string_view answer);

// A guess of the user's task, or nothing when it is empty, unsure, hedged or longer than 12 words.
std::optional<std::string> clean_intent(std::string_view answer);

// A one-sentence note (takeaway or distraction), or nothing when it is empty or says "none".
std::optional<std::string> clean_note(std::string_view answer);

}  // namespace pondrik::llm

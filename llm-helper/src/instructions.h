#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pondrik::llm {

// The fixed instructions of each model operation. The prompts carry bracketed tags and phrases that
// these texts refer to, so neither may change without the other.
extern const std::string kClassifyInstructions;
extern const std::string kNarrateInstructions;
extern const std::string kTakeawayInstructions;
extern const std::string kDistractionsInstructions;
extern const std::string kSuggestIntentInstructions;

// The categories a classification may give, in the order in which an answer is searched for them.
inline constexpr std::array<std::string_view, 10> kValidCategories = {
    "coding",           "writing",  "reading", "work-chat",     "personal-chat",
    "video-conference", "browsing", "social",  "entertainment", "email",
};

// Lower-case phrases that show a guess of the user's task to be hedged or chatty.
inline constexpr std::array<std::string_view, 19> kBadOutputMarkers = {
    "(note:",
    "note:",
    "(this is",
    "this is a guess",
    "based on the",
    "based on limited",
    "limited activity",
    "limited timeline",
    "limited information",
    "i'm not sure",
    "i am not sure",
    "not enough",
    "insufficient",
    "it looks like",
    "it appears",
    "i think",
    "i would guess",
    "(i'm",
    "(i ",
};

}  // namespace pondrik::llm

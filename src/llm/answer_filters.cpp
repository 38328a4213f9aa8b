#include "llm/answer_filters.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>

namespace pondrik {
namespace {

using namespace std::string_view_literals;

bool is_unicode_space(UChar32 c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool is_alphanumeric(UChar32 c) {
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) {
        return true;
    }
    const int8_t type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Splits `text` at characters for which `is_separator` holds, dropping empty pieces. A byte that
// is not UTF-8 counts as a separator.
template <class Pred>
std::vector<std::string> split_at(std::string_view text, Pred is_separator) {
    std::vector<std::string> pieces;
    std::string current;
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(text.data(), i, length, c);
        if (c < 0 || is_separator(c)) {
            if (!current.empty()) {
                pieces.push_back(std::move(current));
                current.clear();
            }
        } else {
            current.append(
                text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    if (!current.empty()) {
        pieces.push_back(std::move(current));
    }
    return pieces;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string::npos) {
            break;
        }
        out.append(text, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

bool holds(std::string_view text, std::string_view phrase) {
    return text.find(phrase) != std::string_view::npos;
}

template <std::size_t N>
bool holds_any(std::string_view text, const std::array<std::string_view, N>& phrases) {
    for (std::string_view phrase : phrases) {
        if (holds(text, phrase)) {
            return true;
        }
    }
    return false;
}

template <std::size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& words) {
    for (std::string_view w : words) {
        if (w == word) {
            return true;
        }
    }
    return false;
}

constexpr std::array kCompletionWords = {
    "hit"sv,       "met"sv,       "aced"sv,        "beat"sv,     "nailed"sv,
    "reached"sv,   "crushed"sv,   "smashed"sv,     "achieved"sv, "exceeded"sv,
    "completed"sv, "surpassed"sv, "accomplished"sv};

constexpr std::array kNegators = {"no"sv,     "not"sv,     "yet"sv,        "shy"sv,     "never"sv,
                                  "close"sv,  "still"sv,   "don't"sv,      "won't"sv,   "isn't"sv,
                                  "short"sv,  "almost"sv,  "nearly"sv,     "toward"sv,  "hasn't"sv,
                                  "didn't"sv, "aren't"sv,  "wasn't"sv,     "towards"sv, "haven't"sv,
                                  "from"sv,   "without"sv, "approaching"sv};

constexpr std::array kGoalWords = {"goal"sv, "goals"sv, "target"sv, "targets"sv};

constexpr std::array kFewerSwitchPhrases = {"fewer switch"sv, "fewer app switch"sv, "less switch"sv,
                                            "less app switch"sv};
constexpr std::array kMoreSwitchPhrases = {"more switch"sv, "more app switch"sv};
constexpr std::array kReferencePhrases = {"last week"sv, "yesterday"sv};
constexpr std::array kTimeQualifiers = {"this point"sv, "this time"sv, "so far"sv,
                                        "by now"sv,     "this far"sv,  "up to now"sv};
constexpr std::array kPraiseWords = {"better"sv,    "great"sv,    "good "sv,    "nicely"sv,
                                     "improv"sv,    "progress"sv, "on track"sv, "right track"sv,
                                     "on a roll"sv, "winning"sv,  "ahead"sv};

}  // namespace

std::string strip_hint_brackets(std::string_view text) {
    std::string kept;
    int depth = 0;
    for (char c : text) {
        if (c == '*' || c == '_' || c == '`') {
            continue;
        }
        if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (depth > 0) {
                --depth;
            }
        } else if (depth == 0) {
            kept.push_back(c);
        }
    }
    std::string joined;
    for (const std::string& piece : split_at(kept, is_unicode_space)) {
        if (!joined.empty()) {
            joined.push_back(' ');
        }
        joined.append(piece);
    }
    for (char mark : {',', '.', '!', '?', ';', ':'}) {
        const char from[] = {' ', mark, '\0'};
        const char to[] = {mark, '\0'};
        replace_all(joined, from, to);
    }
    return joined;
}

std::vector<std::string> split_words(std::string_view text) {
    return split_at(text, [](UChar32 c) { return !(is_alphanumeric(c) || c == '\''); });
}

bool claims_goal_done(std::string_view text, std::string_view stem) {
    const std::vector<std::string> words = split_words(text);
    const std::size_t n = words.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_one_of(words[i], kCompletionWords)) {
            continue;
        }
        if ((i >= 1 && is_one_of(words[i - 1], kNegators)) ||
            (i >= 2 && is_one_of(words[i - 2], kNegators))) {
            continue;
        }
        bool has_stem = false;
        bool has_goal = false;
        for (std::size_t j = i + 1; j < std::min(n, i + 9); ++j) {
            has_stem = has_stem || words[j].starts_with(stem);
            has_goal = has_goal || is_one_of(words[j], kGoalWords);
        }
        if (has_stem && has_goal) {
            return true;
        }
    }
    return false;
}

bool takeaway_misstates_comparison(std::string_view text, std::int64_t focus_delta_secs,
                                   std::int64_t switches_delta) {
    if ((focus_delta_secs > 0 && holds(text, "less focus")) ||
        (focus_delta_secs < 0 && holds(text, "more focus"))) {
        return true;
    }
    if ((switches_delta > 0 && holds_any(text, kFewerSwitchPhrases)) ||
        (switches_delta < 0 && holds_any(text, kMoreSwitchPhrases))) {
        return true;
    }
    if (holds_any(text, kReferencePhrases) && !holds_any(text, kTimeQualifiers)) {
        return true;
    }
    if (switches_delta > 0) {
        std::size_t start = 0;
        while (true) {
            const std::size_t end = text.find_first_of(".!?;", start);
            const std::string_view piece = text.substr(
                start, end == std::string_view::npos ? std::string_view::npos : end - start);
            if (holds(piece, "switch") && holds_any(piece, kPraiseWords)) {
                return true;
            }
            if (end == std::string_view::npos) {
                break;
            }
            start = end + 1;
        }
    }
    return false;
}

}  // namespace pondrik

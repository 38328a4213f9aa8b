#include "cleanup.h"

#include <algorithm>

#include "instructions.h"
#include "text.h"

namespace pondrik::llm {
namespace {

constexpr std::string_view kClassifyStripSet = ".'\"`*_-";
constexpr std::string_view kIntentQuoteSet = "\"'";

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> clean_category(std::string_view answer) {
    std::string lowered = lower_case(answer);
    std::string cleaned;
    for (char c : trim(lowered)) {
        if (!contains(kClassifyStripSet, std::string_view(&c, 1))) {
            cleaned.push_back(c);
        }
    }
    for (std::string_view id : kValidCategories) {
        std::string bare;
        std::copy_if(id.begin(), id.end(), std::back_inserter(bare),
                     [](char c) { return c != '-'; });
        if (contains(cleaned, bare)) {
            return std::string(id);
        }
    }
    return std::nullopt;
}

std::optional<std::string> clean_intent(std::string_view answer) {
    std::string_view text = trim(answer);
    if (text.empty() || lower_case(text).starts_with("unsure")) {
        return std::nullopt;
    }
    if (contains(kIntentQuoteSet, text.substr(0, 1))) {
        text.remove_prefix(1);
    }
    if (!text.empty() && contains(kIntentQuoteSet, text.substr(text.size() - 1))) {
        text.remove_suffix(1);
    }
    text = trim(text);
    if (text.empty()) {
        return std::nullopt;
    }
    std::string lowered = lower_case(text);
    for (std::string_view marker : kBadOutputMarkers) {
        if (contains(lowered, marker)) {
            return std::nullopt;
        }
    }
    if (split_words(text).size() >= 13) {
        return std::nullopt;
    }
    return std::string(text);
}

std::optional<std::string> clean_note(std::string_view answer) {
    std::string_view text = trim(answer);
    if (text.empty() || lower_case(text).starts_with("none")) {
        return std::nullopt;
    }
    return std::string(text);
}

}  // namespace pondrik::llm

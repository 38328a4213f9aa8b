#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pondrik {

// Finds which of a fixed set of byte strings occur in a text, in one pass over the text
// (Aho-Corasick). Each pattern carries a group number below 32; `groups_in` answers the set of
// groups with at least one pattern in the text. Built once; matching is read-only and may run on
// many threads at once.
class SubstringMatcher {
public:
    explicit SubstringMatcher(const std::vector<std::pair<std::string, int>>& patterns);

    // Bit g is set when a pattern of group g occurs in `text` (an empty pattern occurs in every
    // text).
    std::uint32_t groups_in(std::string_view text) const;

private:
    int next(int state, unsigned char byte) const {
        return transitions_[static_cast<std::size_t>(state) * classes_ + byte_class_[byte]];
    }

    std::uint8_t byte_class_[256] = {};
    std::size_t classes_ = 1;
    std::vector<int> transitions_;
    std::vector<std::uint32_t> output_;
};

}  // namespace pondrik

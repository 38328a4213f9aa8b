#include "activity/substring_matcher.h"

#include <queue>

namespace pondrik {

SubstringMatcher::SubstringMatcher(const std::vector<std::pair<std::string, int>>& patterns) {
    // Bytes that no pattern holds all behave alike; giving them one class keeps the table small.
    for (const auto& [pattern, group] : patterns) {
        for (unsigned char byte : pattern) {
            if (byte_class_[byte] == 0) {
                byte_class_[byte] = static_cast<std::uint8_t>(classes_++);
            }
        }
    }

    // The trie, with -1 for a missing edge.
    transitions_.assign(classes_, -1);
    output_.assign(1, 0);
    for (const auto& [pattern, group] : patterns) {
        int state = 0;
        for (unsigned char byte : pattern) {
            const std::size_t slot = static_cast<std::size_t>(state) * classes_ + byte_class_[byte];
            if (transitions_[slot] < 0) {
                transitions_[slot] = static_cast<int>(output_.size());
                output_.push_back(0);
                transitions_.resize(transitions_.size() + classes_, -1);
            }
            state = transitions_[slot];
        }
        output_[static_cast<std::size_t>(state)] |= std::uint32_t{1} << group;
    }

    // Breadth first, turn the trie into a complete automaton: a missing edge goes where the
    // longest proper suffix would go, and each state also reports what its suffixes report.
    std::vector<int> fallback(output_.size(), 0);
    std::queue<int> pending;
    for (std::size_t c = 0; c < classes_; ++c) {
        int& edge = transitions_[c];
        if (edge < 0) {
            edge = 0;
        } else {
            pending.push(edge);
        }
    }
    while (!pending.empty()) {
        const int state = pending.front();
        pending.pop();
        output_[static_cast<std::size_t>(state)] |=
            output_[static_cast<std::size_t>(fallback[static_cast<std::size_t>(state)])];
        for (std::size_t c = 0; c < classes_; ++c) {
            const std::size_t slot = static_cast<std::size_t>(state) * classes_ + c;
            const int via_fallback =
                transitions_[static_cast<std::size_t>(fallback[static_cast<std::size_t>(state)]) *
                                 classes_ +
                             c];
            if (transitions_[slot] < 0) {
                transitions_[slot] = via_fallback;
            } else {
                fallback[static_cast<std::size_t>(transitions_[slot])] = via_fallback;
                pending.push(transitions_[slot]);
            }
        }
    }
}

std::uint32_t SubstringMatcher::groups_in(std::string_view text) const {
    int state = 0;
    std::uint32_t found = output_[0];
    for (unsigned char byte : text) {
        state = next(state, byte);
        found |= output_[static_cast<std::size_t>(state)];
    }
    return found;
}

}  // namespace pondrik

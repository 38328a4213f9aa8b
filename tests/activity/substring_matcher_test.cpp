#include "activity/substring_matcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace pondrik {
namespace {

std::uint32_t naive_groups_in(const std::vector<std::pair<std::string, int>>& patterns,
                              std::string_view text) {
    std::uint32_t found = 0;
    for (const auto& [pattern, group] : patterns) {
        if (text.find(pattern) != std::string_view::npos) {
            found |= std::uint32_t{1} << group;
        }
    }
    return found;
}

// Overlapping patterns, patterns inside patterns and shared prefixes and suffixes are where a
// one-pass matcher goes wrong; random texts over a small alphabet hit them often.
TEST(SubstringMatcherTest, AgreesWithPlainSearchOnRandomTexts) {
    const std::vector<std::pair<std::string, int>> patterns = {
        {"abab", 0}, {"bab", 1}, {"aab", 2}, {"b", 3},    {"abba", 4},
        {"a.b", 5},  {"//a", 6}, {"ba/", 7}, {"aaaa", 8}, {"\xc3\xa9", 9},
    };
    const SubstringMatcher matcher(patterns);
    const std::string alphabet = "ab./\xc3\xa9 ";
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i) {
            text.push_back(alphabet[random() % alphabet.size()]);
        }
        ASSERT_EQ(matcher.groups_in(text), naive_groups_in(patterns, text)) << text;
    }
}

TEST(SubstringMatcherTest, EmptyPatternMatchesEveryText) {
    const SubstringMatcher matcher({{"", 2}, {"x", 0}});
    EXPECT_EQ(matcher.groups_in(""), 0b100u);
    EXPECT_EQ(matcher.groups_in("yx"), 0b101u);
}

}  // namespace
}  // namespace pondrik

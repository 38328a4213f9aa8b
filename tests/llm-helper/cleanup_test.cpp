#include "cleanup.h"

#include <gtest/gtest.h>

#include "text.h"

namespace pondrik::llm {
namespace {

struct Case {
    const char* answer;
    std::optional<std::string> expected;
};

TEST(CleanCategory, FindsFirstListedCategory) {
    const Case cases[] = {
        {"coding", "coding"},
        {"Work-Chat.", "work-chat"},
        {"`email`", "email"},
        {"**email**", "email"},
        {"I think this is email", "email"},
        {"  \n VIDEO_CONFERENCE \t", "video-conference"},
        {"personal-chat", "personal-chat"},
        {"personal chat", std::nullopt},  // inner spaces stay, so no category is spelled out
        {"video conference", std::nullopt},
        {"unknown", std::nullopt},
        {"", std::nullopt},
        {"spreading", "reading"},          // a substring is enough
        {"social, not coding", "coding"},  // the list order decides
        {"\u212Aworkchat", "work-chat"},   // Unicode lower-casing: Kelvin sign becomes k
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clean_category(c.answer), c.expected) << '"' << c.answer << '"';
    }
}

TEST(CleanIntent, KeepsShortPlainGuesses) {
    const Case cases[] = {
        {"reviewing a pull request", "reviewing a pull request"},
        {"\"reviewing a pull request\"", "reviewing a pull request"},
        {"'reviewing a pull request", "reviewing a pull request"},
        {"  \"  fixing the build  \"\n", "fixing the build"},
        {"\u201Creviewing a pull request\u201D", "\u201Creviewing a pull request\u201D"},
        {"Writing the Q3 plan", "Writing the Q3 plan"},
        {"one two three four five six seven eight nine ten eleven twelve",
         "one two three four five six seven eight nine ten eleven twelve"},
        {"one two three four five six seven eight nine ten eleven twelve thirteen", std::nullopt},
        {"Unsure.", std::nullopt},
        {"unsure, not enough data", std::nullopt},
        {"UNSURE", std::nullopt},
        {"It looks like you are coding", std::nullopt},
        {"writing docs (Note: guess)", std::nullopt},
        {"debugging (I guess)", std::nullopt},
        {"", std::nullopt},
        {" \n\t", std::nullopt},
        {"\"\"", std::nullopt},
        {"\"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clean_intent(c.answer), c.expected) << '"' << c.answer << '"';
    }
}

TEST(CleanNote, DropsEmptyAndNone) {
    const Case cases[] = {
        {"none", std::nullopt},
        {"None.", std::nullopt},
        {"  none  ", std::nullopt},
        {"Nonetheless you kept going.", std::nullopt},
        {"", std::nullopt},
        {"\u2028\u00A0", std::nullopt},
        {"  You focused 45m more than by this time yesterday.  \n",
         "You focused 45m more than by this time yesterday."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clean_note(c.answer), c.expected) << '"' << c.answer << '"';
    }
}

TEST(Text, TrimsUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(trim("\u3000\u2003 a b \u0085\r\n"), "a b");
    EXPECT_EQ(trim("\u200Bx\u200B"), "\u200Bx\u200B");  // zero-width space is not white space
    EXPECT_EQ(trim(" \xFF "), "\xFF");
    EXPECT_EQ(trim("   "), "");
}

TEST(Text, SplitsWordsAtAnyWhiteSpace) {
    EXPECT_EQ(split_words("  a\u00A0b\n\nc\u2009d "),
              (std::vector<std::string_view>{"a", "b", "c", "d"}));
    EXPECT_TRUE(split_words(" \t ").empty());
}

TEST(Text, ReplacesEachIllFormedSubpart) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain \u00E9\u2014\U0001F40A", "plain \u00E9\u2014\U0001F40A"},
        {"a\xFF"
         "b",
         "a\uFFFD"
         "b"},
        {"\xC3", "\uFFFD"},  // truncated at the end
        {"\xE2\x80"
         "x",
         "\uFFFD"
         "x"},                                   // one replacement for the whole subpart
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate: each byte on its own
        {"\xF0\x9F\x90", "\uFFFD"},
        {"\xC0\xAF", "\uFFFD\uFFFD"},  // overlong
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(replace_invalid_utf8(in), out);
    }
}

}  // namespace
}  // namespace pondrik::llm

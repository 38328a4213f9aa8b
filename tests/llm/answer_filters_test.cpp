#include "llm/answer_filters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pondrik {
namespace {

TEST(StripHintBrackets, CleansMarkupHintsAndSpacing) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"You focused **2h** [better] today .", "You focused 2h today."},
        {"Nice [a [b] c] work", "Nice work"},
        {"Done ] now", "Done now"},
        {"Almost there [unfinished", "Almost there"},
        {"_quiet_ morning", "quiet morning"},
        {"", ""},
        {"a  ,  b", "a, b"},
        {"[better]", ""},
        {"  line\none\u00a0\u2003two ! ", "line one two!"},
        {"`code` ; then : done ?", "code; then: done?"},
        {"caf\u00e9 [\u00e9t\u00e9] ok", "caf\u00e9 ok"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strip_hint_brackets(c.in), c.out) << c.in;
    }
}

TEST(SplitWords, KeepsLettersDigitsAndAsciiApostrophe) {
    EXPECT_THAT(split_words("you haven't hit 3h, goal's"),
                ::testing::ElementsAre("you", "haven't", "hit", "3h", "goal's"));
    EXPECT_THAT(split_words("haven\u2019t"), ::testing::ElementsAre("haven", "t"));
    EXPECT_THAT(split_words("\u00e9t\u00e9--42 !"), ::testing::ElementsAre("\u00e9t\u00e9", "42"));
    EXPECT_THAT(split_words(" ,; "), ::testing::IsEmpty());
}

TEST(ClaimsGoalDone, FindsClaimsAfterACompletionWordUnlessNegated) {
    const struct {
        const char* text;
        const char* stem;
        bool claims;
    } cases[] = {
        {"you hit your focus goal early!", "focus", true},
        {"you hit your focus goal early!", "switch", false},
        {"you haven't hit your focus goal", "focus", false},
        {"not quite reached the focus target", "focus", false},
        {"you nearly reached your focus goal", "focus", false},
        {"you haven\u2019t hit your focus goal", "focus", true},
        {"your focus goal is met", "focus", false},
        {"you reached 3h of focus, and your goal is 4h", "focus", true},
        {"you nailed it: focused well and the goal is done", "focus", true},
        {"you beat the switches target", "switch", true},
        {"you beat the goal's focus", "focus", false},
        {"you met one two three four five six seven focus goal", "focus", false},
        {"you met one two three four five six focus goal", "focus", true},
        {"you crushed distractions, well under target", "distract", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(claims_goal_done(c.text, c.stem), c.claims) << c.text << " / " << c.stem;
    }
}

TEST(TakeawayMisstatesComparison, CatchesWrongDirectionMissingQualifierAndPraise) {
    const struct {
        const char* text;
        std::int64_t focus_delta;
        std::int64_t switches_delta;
        bool misstates;
    } cases[] = {
        {"45m less focus than by this time yesterday", 900, 0, true},
        {"45m less focus than by this time yesterday", -900, 0, false},
        {"12 more app switches than by this point last week", 0, -12, true},
        {"12 more app switches than by this point last week", 0, 12, false},
        {"12 fewer switches so far than yesterday", 0, 12, true},
        {"12 more app switches than by this time yesterday, a good sign.", 0, 12, true},
        {"12 more app switches than by this time yesterday. good focus though.", 0, 12, false},
        {"2h more focus than yesterday.", 900, 0, true},
        {"2h more focus than by this time yesterday.", 900, 0, false},
        {"switching a lot; great work so far", 0, 0, false},
        {"switching a lot, great work so far", 0, 3, true},
        {"more focus and fewer switches", 0, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(takeaway_misstates_comparison(c.text, c.focus_delta, c.switches_delta),
                  c.misstates)
            << c.text << " / " << c.focus_delta << " / " << c.switches_delta;
    }
}

}  // namespace
}  // namespace pondrik

#include "model/animation_state.h"

#include <gtest/gtest.h>

namespace pondrik {
namespace {

TEST(AnimationStateNamesTest, NamesFollowTheDeclaredOrder) {
    EXPECT_EQ(to_name(AnimationState::Idle), "idle");
    EXPECT_EQ(to_name(AnimationState::CodingMusic), "coding-music");
    EXPECT_EQ(to_name(AnimationState::VideoCall), "video-call");
    EXPECT_EQ(to_name(AnimationState::Music), "music");
    EXPECT_EQ(to_name(AnimationState::Sleeping), "sleeping");
    EXPECT_EQ(to_name(AnimationState::Email), "email");
    EXPECT_EQ(static_cast<int>(AnimationState::Email), 16);
    for (std::size_t i = 0; i < kAnimationStateCount; ++i) {
        const auto state = static_cast<AnimationState>(i);
        EXPECT_EQ(animation_state_from_name(to_name(state)), state);
    }
}

TEST(AnimationStateNamesTest, OnlyExactNamesAreStates) {
    for (const char* bad : {"Coding", "coding_music", "coding ", "", "video_call", "work chat"}) {
        EXPECT_FALSE(animation_state_from_name(bad)) << bad;
    }
}

TEST(AnimationStateJsonTest, ReadsTheNameOrAOneKeyObject) {
    for (const char* text : {R"("coding-music")", R"({"coding-music": null})",
                             R"({"coding-music": {}})", R"( {"coding-music":{ }} )"}) {
        const auto state = json::read_text<AnimationState>(text);
        ASSERT_TRUE(state) << text << ": " << state.error();
        EXPECT_EQ(*state, AnimationState::CodingMusic) << text;
    }
    EXPECT_EQ(json::to_text(AnimationState::WorkChat), R"("work-chat")");
}

TEST(AnimationStateJsonTest, RejectsEverythingElse) {
    for (const char* text :
         {R"("Coding")", R"(null)", R"(3)", R"([])", R"({})", R"({"coding": null, "idle": null})",
          R"({"coding": 1})", R"({"coding": {"a": 1}})", R"({"dancing": null})", R"(["coding"])"}) {
        EXPECT_FALSE(json::read_text<AnimationState>(text)) << text;
    }
    const auto unknown = json::read_text<AnimationState>(R"("dancing")");
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.error().find("dancing"), std::string::npos) << unknown.error();
    for (const std::string_view name : kAnimationStateNames) {
        EXPECT_NE(unknown.error().find("`" + std::string(name) + "`"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace pondrik

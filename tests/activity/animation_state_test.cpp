#include "activity/animation_state.h"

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

TEST(AnimationStateNamesTest, UnknownNameErrorListsEveryState) {
    EXPECT_EQ(unknown_animation_state_error("dancing"),
              "unknown variant `dancing`, expected one of `idle`, `coding`, `coding-music`, "
              "`browsing`, `chatting`, `writing`, `reading`, `reading-music`, `work-chat`, "
              "`video-call`, `music`, `idle-music`, `writing-music`, `sleeping`, `social`, "
              "`entertainment`, `email`");
}

}  // namespace
}  // namespace pondrik

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/unit_enum.h"

namespace pondrik {

// The pet's states. The order is fixed: it is the order of the names below and of any table
// indexed by state.
enum class AnimationState : std::uint8_t {
    Idle,
    Coding,
    CodingMusic,
    Browsing,
    Chatting,
    Writing,
    Reading,
    ReadingMusic,
    WorkChat,
    VideoCall,
    Music,  // never chosen by the monitor; exists only as a value read back
    IdleMusic,
    WritingMusic,
    Sleeping,
    Social,
    Entertainment,
    Email,
};

inline constexpr std::size_t kAnimationStateCount = 17;

inline constexpr std::array<std::string_view, kAnimationStateCount> kAnimationStateNames = {
    "idle",          "coding",        "coding-music", "browsing",      "chatting", "writing",
    "reading",       "reading-music", "work-chat",    "video-call",    "music",    "idle-music",
    "writing-music", "sleeping",      "social",       "entertainment", "email",
};

// The state's JSON name, e.g. "coding-music".
std::string_view to_name(AnimationState state);

// The state of an exact, case-sensitive name; none for any other text.
std::optional<AnimationState> animation_state_from_name(std::string_view name);

namespace json {
template <>
struct Codec<AnimationState> : UnitEnumCodec<AnimationState, kAnimationStateNames> {};
}  // namespace json

}  // namespace pondrik

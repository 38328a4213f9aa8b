#include "activity/animation_state.h"

namespace pondrik {

std::string_view to_name(AnimationState state) {
    return kAnimationStateNames[static_cast<std::size_t>(state)];
}

std::optional<AnimationState> animation_state_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kAnimationStateNames.size(); ++i) {
        if (kAnimationStateNames[i] == name) {
            return static_cast<AnimationState>(i);
        }
    }
    return std::nullopt;
}

std::string unknown_animation_state_error(std::string_view name) {
    std::string text = "unknown variant `";
    text += name;
    text += "`, expected one of ";
    for (std::size_t i = 0; i < kAnimationStateNames.size(); ++i) {
        if (i != 0) {
            text += ", ";
        }
        text += '`';
        text += kAnimationStateNames[i];
        text += '`';
    }
    return text;
}

}  // namespace pondrik

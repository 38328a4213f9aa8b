#include "model/animation_state.h"

namespace pondrik {

std::string_view to_name(AnimationState state) {
    return kAnimationStateNames[static_cast<std::size_t>(state)];
}

std::optional<AnimationState> animation_state_from_name(std::string_view name) {
    return json::enum_from_id<AnimationState>(kAnimationStateNames, name);
}

}  // namespace pondrik

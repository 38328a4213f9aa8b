#include "commands/state_commands.h"

#include <utility>

namespace pondrik {

AnimationState get_current_state(ActivityMonitor& monitor) {
    return monitor.current_state();
}

void enable_permission_prompts(ActivityMonitor& monitor) {
    monitor.prompts_enabled.store(true);
}

Result<void> start_drag(const CallingWindow& window) {
    if (ErrorText error = window.windows->start_dragging(window.label)) {
        return Error{std::move(*error)};
    }
    return {};
}

UserConfig get_config(ConfigManager& config) {
    return config.get();
}

Result<void> set_config(ConfigManager& config, UserConfig new_config) {
    return config.update(std::move(new_config));
}

Result<UserConfig> reset_activities_to_defaults(ConfigManager& config) {
    UserConfig updated = config.get();
    UserConfig defaults = UserConfig::defaults();
    updated.app_rules = std::move(defaults.app_rules);
    updated.site_rules = std::move(defaults.site_rules);
    updated.flow_categories = std::move(defaults.flow_categories);
    updated.tired_categories = std::move(defaults.tired_categories);
    updated.work_profile = std::move(defaults.work_profile);
    updated.custom_categories = std::move(defaults.custom_categories);
    if (Result<void> saved = config.update(updated); !saved) {
        return Error{saved.error()};
    }
    return updated;
}

}  // namespace pondrik

#pragma once

#include "activity/activity_monitor.h"
#include "model/animation_state.h"
#include "commands/command_call.h"
#include "config/config_manager.h"
#include "config/user_config.h"
#include "result.h"

// The pages' commands on the pet's state, the pet window and the configuration. Main thread.

namespace pondrik {

AnimationState get_current_state(ActivityMonitor& monitor);
void enable_permission_prompts(ActivityMonitor& monitor);
// The window system's error text when the drag cannot be started.
Result<void> start_drag(const CallingWindow& window);

UserConfig get_config(ConfigManager& config);
// Replaces the whole configuration: members the page left out take their defaults.
Result<void> set_config(ConfigManager& config, UserConfig new_config);
// Puts the rules, categories and profile back to their defaults and keeps the user's other
// choices; answers the configuration as stored.
Result<UserConfig> reset_activities_to_defaults(ConfigManager& config);

}  // namespace pondrik

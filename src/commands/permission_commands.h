#pragma once

#include <string>
#include <string_view>

#include "json/record.h"
#include "result.h"

// The pages' commands on the two permissions the program needs: reading window titles
// ("accessibility") and reading the browsers' front tab ("automation"). Main thread.

namespace pondrik {

// The system's settings opener; found through the program search path.
inline constexpr const char* kOpenTool = "xdg-open";

struct PermissionStatus {
    bool accessibility = false;
    bool automation = false;
};

// Asks for the pane's permission where the system can ask; the answer comes later through
// get_permission_status. "unknown pane: " + pane for anything but the two panes.
Result<void> trigger_permission_prompt(const std::string& pane);

// Opens the pane's settings page with the open tool and waits for the tool to end. Fails with
// "unknown pane: " + pane, or the system's text when the tool cannot be started.
Result<void> open_system_settings(const std::string& pane);

// The automation pane, without waiting and without reporting anything.
void open_automation_settings();

// Both permissions, checked without asking the user.
PermissionStatus get_permission_status();

template <>
struct json::Record<PermissionStatus> {
    static constexpr std::string_view name = "PermissionStatus";
    static constexpr auto fields =
        std::make_tuple(json::field("accessibility", &PermissionStatus::accessibility),
                        json::field("automation", &PermissionStatus::automation));
};

}  // namespace pondrik

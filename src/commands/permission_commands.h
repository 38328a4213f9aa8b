#pragma once

#include <string>
#include <string_view>

#include "browser_link/browser_link.h"
#include "json/record.h"
#include "result.h"

// The pages' commands on the two permissions the program needs: reading window titles
// ("accessibility") and reading the browsers' front tab ("automation"). Main thread.

namespace pondrik {

struct PermissionStatus {
    bool accessibility = false;
    bool automation = false;
};

// Asks for the pane's permission where the system can ask; the answer comes later through
// get_permission_status. For "automation" that opens the browser extension's set-up page unless
// an extension reports already. "unknown pane: " + pane for anything but the two panes.
Result<void> trigger_permission_prompt(const BrowserLink& browser, const std::string& pane);

// The pane's settings page. Linux has none for either: window titles need no permission on
// X11, and browser access is set up on the extension's page, which its prompt opens. So this only
// checks the pane: "unknown pane: " + pane for anything but the two panes.
Result<void> open_system_settings(const std::string& pane);

// The browser extension's set-up page, without waiting and without reporting anything.
void open_automation_settings(const BrowserLink& browser);

// Both permissions, checked without asking the user.
PermissionStatus get_permission_status(const BrowserLink& browser);

template <>
struct json::Record<PermissionStatus> {
    static constexpr std::string_view name = "PermissionStatus";
    static constexpr auto fields =
        std::make_tuple(json::field("accessibility", &PermissionStatus::accessibility),
                        json::field("automation", &PermissionStatus::automation));
};

}  // namespace pondrik

#include "commands/permission_commands.h"

#include <optional>

#include "activity/permissions.h"
#include "framework/process_control.h"

namespace pondrik {
namespace {

enum class Pane { accessibility, automation };

// Panes are compared byte for byte, so "Accessibility" is no pane.
std::optional<Pane> pane_named(std::string_view pane) {
    if (pane == "accessibility") {
        return Pane::accessibility;
    }
    if (pane == "automation") {
        return Pane::automation;
    }
    return std::nullopt;
}

Error unknown_pane(const std::string& pane) {
    return Error{"unknown pane: " + pane};
}

}  // namespace

Result<void> trigger_permission_prompt(const std::string& pane) {
    std::optional<Pane> known = pane_named(pane);
    if (!known) {
        return unknown_pane(pane);
    }
    if (*known == Pane::automation) {
        (void)prompt_for_browser_automation();
    } else {
        // The desktop has no trust prompt of its own; asking is checking.
        (void)is_accessibility_trusted();
    }
    return {};
}

Result<void> open_system_settings(const std::string& pane) {
    std::optional<Pane> known = pane_named(pane);
    if (!known) {
        return unknown_pane(pane);
    }
    if (*known == Pane::accessibility) {
        return {};  // window titles need no permission on X11: there is nothing to open
    }
    if (ErrorText error = spawn_and_wait({kOpenTool, std::string(kAutomationPaneUrl)})) {
        return Error{std::move(*error)};
    }
    return {};
}

void open_automation_settings() {
    (void)spawn_detached({kOpenTool, std::string(kAutomationPaneUrl)});
}

PermissionStatus get_permission_status() {
    PermissionStatus status;
    status.accessibility = is_accessibility_trusted();
    status.automation = is_automation_granted();
    return status;
}

}  // namespace pondrik

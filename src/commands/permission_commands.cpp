#include "commands/permission_commands.h"

#include <optional>

#include "permissions/permissions.h"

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

Result<void> trigger_permission_prompt(const BrowserLink& browser, const std::string& pane) {
    std::optional<Pane> known = pane_named(pane);
    if (!known) {
        return unknown_pane(pane);
    }
    if (*known == Pane::automation) {
        (void)prompt_for_browser_automation(browser);
    } else {
        // The desktop has no trust prompt of its own; asking is checking.
        (void)is_accessibility_trusted();
    }
    return {};
}

Result<void> open_system_settings(const std::string& pane) {
    if (!pane_named(pane)) {
        return unknown_pane(pane);
    }
    // Nothing to open: window titles need no permission on X11, and browser access is set up
    // through the extension's page, which its prompt opened.
    return {};
}

void open_automation_settings(const BrowserLink& browser) {
    open_browser_setup(browser);
}

PermissionStatus get_permission_status(const BrowserLink& browser) {
    PermissionStatus status;
    status.accessibility = is_accessibility_trusted();
    // The pages look while the user sets a browser up: a browser run for the first time since
    // start finds the host by the time its extension is loaded.
    register_browser_host_for_user(browser);
    status.automation = is_automation_granted(*browser.reports);
    return status;
}

}  // namespace pondrik

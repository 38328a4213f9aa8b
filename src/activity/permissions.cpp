#include "activity/permissions.h"

#include <string>

#include "activity/now_playing.h"
#include "activity/x11_desktop.h"

namespace pondrik {

MessageDialog music_automation_dialog() {
    return MessageDialog::ok_cancel(
        "Music Detection",
        "Pondrik needs Automation permission to detect music playback from Spotify and Apple "
        "Music. Would you like to open System Settings to grant access?",
        DialogKind::warning);
}

MessageDialog accessibility_dialog() {
    return MessageDialog::ok_cancel(
        "Accessibility Permission",
        "Pondrik needs Accessibility permission to recognize what you're working on. Open "
        "System Settings?",
        DialogKind::warning);
}

MessageDialog restart_dialog() {
    return MessageDialog::ok_cancel("Restart Pondrik",
                                    "Accessibility granted \u2014 restart Pondrik now to apply it?",
                                    DialogKind::info);
}

MessageDialog firefox_unsupported_dialog() {
    return MessageDialog::ok(
        "Firefox Not Supported",
        "Firefox doesn't support tab URL access, so Pondrik can't see what you're doing in the "
        "browser. For website support, try Chrome, Safari, Edge, or Brave.",
        DialogKind::info);
}

bool is_automation_granted() {
    for (std::string_view browser : kAutomationBrowsers) {
        if (check_automation_permission(browser) == AutomationPermission::Granted) {
            return true;
        }
    }
    return false;
}

bool prompt_for_browser_automation() {
    // Every browser is asked, with no early end, so that each gets its chance to prompt.
    bool any = false;
    for (std::string_view browser : kAutomationBrowsers) {
        any = (check_automation_permission(browser) == AutomationPermission::Granted) || any;
    }
    return any;
}

bool is_accessibility_trusted() {
    X11Desktop desktop;
    return desktop.titles_trusted();
}

void probe_automation_permission(std::promise<bool> answer) {
    bool refused = false;
    for (std::string_view player : kProbedMusicPlayers) {
        if (check_automation_permission(player) == AutomationPermission::Denied) {
            refused = true;
            break;
        }
    }
    answer.set_value(refused);
}

void prompt_music_automation(PromptHost host) {
    if (host.dialogs.show_blocking(music_automation_dialog())) {
        // Not waited for; a pane that cannot be opened is no reason to bother the user again.
        (void)host.opener.open_url(std::string(kAutomationPaneUrl));
    }
}

void prompt_accessibility_permission(PromptHost host) {
    if (host.dialogs.show_blocking(accessibility_dialog())) {
        // There is no system trust prompt to raise here; the pane is offered as it stands.
        (void)host.opener.open_url(std::string(kAccessibilityPaneUrl));
    }
}

void prompt_restart_after_accessibility(PromptHost host) {
    if (host.dialogs.show_blocking(restart_dialog())) {
        // relaunch() exits by itself when the new process started.
        (void)host.process.relaunch();
        host.process.exit(0);
    }
}

void notify_firefox_unsupported(PromptHost host) {
    if (host.browser_addresses_available) {
        host.dialogs.show_blocking(firefox_unsupported_dialog());
    }
}

}  // namespace pondrik

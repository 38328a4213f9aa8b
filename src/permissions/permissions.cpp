#include "permissions/permissions.h"

#include <string>

#include "activity/now_playing.h"
#include "activity/x11_desktop.h"

namespace pondrik {

MessageDialog music_automation_dialog() {
    return MessageDialog::ok(
        "Music Detection",
        "Pondrik couldn't detect music playback from Spotify and Apple Music. It reads what "
        "players share with the desktop (MPRIS).",
        DialogKind::warning);
}

MessageDialog accessibility_dialog() {
    return MessageDialog::ok(
        "Accessibility Permission",
        "Pondrik needs to read window titles to recognize what you're working on. They come from "
        "the window manager, which must support the standard (EWMH) window hints.",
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
        "browser. For website support, try Chrome, Chromium, Brave, Edge, or Vivaldi.",
        DialogKind::info);
}

bool is_automation_granted(const TabReports& reports) {
    return reports.heard_recently();
}

bool prompt_for_browser_automation(const BrowserLink& link) {
    if (is_automation_granted(*link.reports)) {
        return true;
    }
    open_browser_setup(link);
    return false;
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
    host.dialogs.show_blocking(music_automation_dialog());
}

void prompt_accessibility_permission(PromptHost host) {
    host.dialogs.show_blocking(accessibility_dialog());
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

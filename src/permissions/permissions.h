#pragma once

#include <array>
#include <future>
#include <string_view>

#include "browser_link/browser_link.h"
#include "framework/dialog_service.h"
#include "framework/opener.h"
#include "framework/process_control.h"

namespace pondrik {

// Music players whose scripting permission the probe checks, in this order.
inline constexpr std::array<std::string_view, 2> kProbedMusicPlayers = {"com.spotify.client",
                                                                        "com.apple.Music"};

// The dialogs, with their texts.
MessageDialog music_automation_dialog();
MessageDialog accessibility_dialog();
MessageDialog restart_dialog();
MessageDialog firefox_unsupported_dialog();

// What the dialog threads reach of the application. The services outlive every thread.
struct PromptHost {
    DialogService& dialogs;
    Opener& opener;
    ProcessControl& process;
    // Whether any browser can report its front tab's address here; where none can, telling the
    // user to switch browsers would mislead.
    bool browser_addresses_available = false;
};

// Whether a browser tells this program its front tab: on Linux, whether the browser extension
// reported within the last minutes. Never asks the user. Thread-safe.
bool is_automation_granted(const TabReports& reports);

// Asks for access to the browsers' front tab where it is not granted yet; true when granted. On
// Linux the user grants it by adding the browser extension, so its set-up page is opened (not
// waited for) unless an extension already reports. Runs on the caller's thread.
bool prompt_for_browser_automation(const BrowserLink& link);

// Whether window titles can be read: the display answers and an EWMH window manager runs.
// Opens a short-lived display connection of its own, so it is safe from any thread.
bool is_accessibility_trusted();

// Thread body: sends whether the user refused scripting of a music player, then ends.
void probe_automation_permission(std::promise<bool> answer);

// Thread bodies: each shows its dialog and waits for it. Nothing on the desktop grants these, so
// they only say what is missing.
void prompt_music_automation(PromptHost host);
void prompt_accessibility_permission(PromptHost host);
// OK starts the program again and ends this process with code 0, even when the new process
// cannot be started.
void prompt_restart_after_accessibility(PromptHost host);
// Shown only where other browsers can report addresses (see PromptHost).
void notify_firefox_unsupported(PromptHost host);

}  // namespace pondrik

#pragma once

#include <string>
#include <string_view>

#include "activity/desktop_entries.h"

namespace pondrik {

// The identifier this program's own windows report, and under which it is transparent.
inline constexpr std::string_view kOwnAppId = "com.brightfen.pondrik";

// What a top-level window says about the application that owns it.
struct WindowIdentity {
    std::string gtk_application_id;  // _GTK_APPLICATION_ID
    std::string kde_desktop_file;    // _KDE_NET_WM_DESKTOP_FILE
    std::string instance;            // WM_CLASS instance name
    std::string window_class;        // WM_CLASS class name
};

// The application's own identifier, the one its user sees in the desktop's files and can write
// rules with: the id of its desktop entry where one is found (the id the window names, when an
// entry of that id exists; else the entry that claims the window's class), else an id the window
// names, else its class lower-cased (the instance name when it has no class). Empty when the
// window says nothing.
std::string app_id_for_window(const WindowIdentity& window, const DesktopEntries& entries);

}  // namespace pondrik

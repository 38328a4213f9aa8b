#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/menu_model.h"
#include "shell/shell_app.h"

// The application menu, the tray menu and what their items do. Main thread.

namespace pondrik {

// The pause submenu "Pause Tracking": six presets, a separator and "Resume Tracking Now"; each
// item's id is `prefix` followed by the base id ("tray_" + "pause_2h").
MenuEntry build_pause_submenu(std::string_view prefix);

// The application menu, which the pet's right-click and a second start pop up: its items directly
// (the desktop has no menu bar to hold submenus, and the webviews bring their own editing keys).
// "Website" and "Help" are there only when the build names a website and a support address.
std::vector<MenuEntry> app_menu_entries(const AppContext& context);

// The tray icon's menu; every id begins with "tray_".
std::vector<MenuEntry> tray_menu_entries();

// The tray icon's picture (PNG, 44 x 44, RGBA): a black round face ringed in white, legible on
// light and dark panels.
const std::vector<unsigned char>& tray_icon_png();

// Installs the application menu, its handler, then the tray icon with its menu and handler. The
// first failure is returned and nothing after it is done.
ErrorText install_menus(ShellApp& app);

// Every item event goes to both handlers; by the "tray_" prefix each item acts exactly once.
void on_app_menu_event(ShellApp& app, std::string_view id);
void on_tray_menu_event(ShellApp& app, std::string_view id);

// A second start of the program while it runs: shows the pet and pops the application menu up over
// it, so that every action, undoing "Lock in Place" included, is reachable without a tray.
void on_second_start(ShellApp& app);

// One action per id (exact comparison); any other id does nothing. Failures are dropped silently.
void handle_menu_event(ShellApp& app, std::string_view id);

}  // namespace pondrik

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/windows.h"

namespace pondrik {

// Menus as data. Items are static once installed.
struct MenuEntry {
    enum class Kind {
        item,
        separator,
        submenu,
        about,  // shows the application's About dialog (name, version, authors, description)
        undo,
        redo,
        cut,
        copy,
        paste,
        select_all,  // editing commands of the focused page
    };
    Kind kind = Kind::item;
    std::string id;     // items: delivered to the menu-event handlers
    std::string label;  // items and submenus; predefined entries: empty for the default label
    bool enabled = true;
    // "Cmd+Shift+S" style; "Cmd" and "Ctrl" both mean the Control key here. Empty: none.
    std::string accelerator;
    std::vector<MenuEntry> children;  // submenus

    static MenuEntry item(std::string id, std::string label, std::string accelerator = {});
    static MenuEntry separator();
    static MenuEntry submenu(std::string label, std::vector<MenuEntry> children);
    static MenuEntry predefined(Kind kind, std::string label = {});
};

struct TrayOptions {
    std::string tooltip;
    std::vector<unsigned char> png;  // the icon picture
    bool icon_is_template = false;   // drawn in the panel's colours where supported
    std::vector<MenuEntry> menu;
};

// The application menu and the tray icon. Main thread only.
// Every activated item's id goes to every registered menu-event handler, whichever menu it came
// from (handlers filter by id).
class MenuService {
public:
    using Handler = std::function<void(const std::string& id)>;
    virtual ~MenuService() = default;

    // The application menu: on Linux, the pet window's context menu (right click), and its
    // accelerators work in every window of the application. Replaces any earlier one.
    virtual ErrorText set_app_menu(const std::vector<MenuEntry>& menu) = 0;
    // Fails when the picture cannot be decoded or no tray can be shown.
    virtual ErrorText create_tray(const TrayOptions& tray) = 0;
    virtual void add_menu_event_handler(Handler handler) = 0;
    // Pops the application menu up over the window `label` without a click, for a user who cannot
    // reach it otherwise (no tray, the window ignoring the mouse). Does nothing without either.
    virtual void popup_app_menu_at(const std::string& label) = 0;
};

}  // namespace pondrik

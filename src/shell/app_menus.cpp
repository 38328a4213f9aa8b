#include "shell/app_menus.h"

#include "commands/day_records.h"
#include "commands/pause.h"
#include "shell/update_app.h"

namespace pondrik {

namespace {

constexpr std::string_view kTrayPrefix = "tray_";

// The presets of the pause submenu: base id, label, preset text.
struct PausePreset {
    const char* id;
    const char* label;
    const char* preset;
};
constexpr PausePreset kPausePresets[] = {
    {"pause_15m", "For 15 Minutes", "15m"},
    {"pause_30m", "For 30 Minutes", "30m"},
    {"pause_1h", "For 1 Hour", "1h"},
    {"pause_2h", "For 2 Hours", "2h"},
    {"pause_morning", "Until Tomorrow Morning", "morning"},
    {"pause_indefinite", "Until I Resume", "indefinite"},
};

void show_pet(ShellApp& app) {
    if (app.windows.exists(kPetWindow)) {
        app.windows.show(kPetWindow);
    }
}

void open_preferences(ShellApp& app, const char* tab) {
    show_pet(app);
    app.events.emit("open-preferences", std::string("{\"tab\":\"") + tab + "\"}");
}

}  // namespace

MenuEntry build_pause_submenu(std::string_view prefix) {
    std::vector<MenuEntry> entries;
    for (const auto& p : kPausePresets) {
        entries.push_back(MenuEntry::item(std::string(prefix) + p.id, p.label));
    }
    entries.push_back(MenuEntry::separator());
    entries.push_back(MenuEntry::item(std::string(prefix) + "pause_resume", "Resume Tracking Now"));
    return MenuEntry::submenu("Pause Tracking", std::move(entries));
}

std::vector<MenuEntry> app_menu_entries(const AppContext& context) {
    using K = MenuEntry::Kind;
    std::vector<MenuEntry> links;
    if (!context.website_url.empty()) {
        links.push_back(MenuEntry::item("website", "Website"));
    }
    if (!context.support_email.empty()) {
        links.push_back(MenuEntry::item("help", "Help"));
    }
    std::vector<MenuEntry> entries = {
        MenuEntry::predefined(K::about, "About Pondrik"),
        MenuEntry::item("check_updates", "Check for Updates..."),
        MenuEntry::separator(),
        MenuEntry::item("character", "Change Character...", "Cmd+K"),
        MenuEntry::item("settings", "App Settings...", "Cmd+,"),
        MenuEntry::item("stats", "View Stats...", "Cmd+Shift+S"),
        MenuEntry::separator(),
        build_pause_submenu(""),
        MenuEntry::separator(),
        MenuEntry::item("lock", "Lock in Place (Click-Through)", "Cmd+L"),
        MenuEntry::separator(),
    };
    if (!links.empty()) {
        entries.insert(entries.end(), links.begin(), links.end());
        entries.push_back(MenuEntry::separator());
    }
    entries.insert(entries.end(), {
                                      MenuEntry::item("hide", "Hide Pondrik", "Cmd+H"),
                                      MenuEntry::item("show", "Show Pondrik", "Cmd+Shift+H"),
                                      MenuEntry::separator(),
                                      MenuEntry::item("quit", "Quit Pondrik", "Cmd+Q"),
                                  });
    return entries;
}

std::vector<MenuEntry> tray_menu_entries() {
    return {
        MenuEntry::item("tray_show", "Show"),
        MenuEntry::item("tray_hide", "Hide"),
        MenuEntry::item("tray_character", "Change Character..."),
        MenuEntry::item("tray_settings", "App Settings..."),
        MenuEntry::item("tray_stats", "View Stats..."),
        build_pause_submenu(kTrayPrefix),
        MenuEntry::item("tray_lock", "Lock in Place"),
        MenuEntry::item("tray_quit", "Quit"),
    };
}

ErrorText install_menus(ShellApp& app) {
    if (auto error = app.menus.set_app_menu(app_menu_entries(app.context))) {
        return error;
    }
    app.menus.add_menu_event_handler([&app](const std::string& id) { on_app_menu_event(app, id); });
    TrayOptions tray;
    tray.tooltip = "Pondrik";
    tray.png = tray_icon_png();
    tray.icon_is_template = true;
    tray.menu = tray_menu_entries();
    if (auto error = app.menus.create_tray(tray)) {
        return error;
    }
    app.menus.add_menu_event_handler(
        [&app](const std::string& id) { on_tray_menu_event(app, id); });
    return std::nullopt;
}

void on_app_menu_event(ShellApp& app, std::string_view id) {
    if (!id.starts_with(kTrayPrefix)) {
        handle_menu_event(app, id);
    }
}

void on_tray_menu_event(ShellApp& app, std::string_view id) {
    if (id.starts_with(kTrayPrefix)) {
        handle_menu_event(app, id.substr(kTrayPrefix.size()));
    }
}

void on_second_start(ShellApp& app) {
    show_pet(app);
    app.menus.popup_app_menu_at(kPetWindow);
}

void handle_menu_event(ShellApp& app, std::string_view id) {
    if (id == "show") {
        show_pet(app);
    } else if (id == "hide") {
        if (app.windows.exists(kPetWindow)) {
            app.windows.hide(kPetWindow);
        }
    } else if (id == "lock") {
        app.events.emit("toggle-click-through", "null");
    } else if (id == "help") {
        if (!app.context.support_email.empty()) {
            app.opener.open_url("mailto:" + app.context.support_email);
        }
    } else if (id == "website") {
        if (!app.context.website_url.empty()) {
            app.opener.open_url(app.context.website_url);
        }
    } else if (id == "quit") {
        if (auto logger = app.state.try_get<SessionLogger>()) {
            close_open_break(*logger, OpenBreakEnd::now);
        }
        app.process.exit(0);
    } else if (id == "stats") {
        open_preferences(app, "stats");
    } else if (id == "settings") {
        open_preferences(app, "rules");
    } else if (id == "character") {
        open_preferences(app, "pet");
    } else if (id == "check_updates") {
        start_update_check(make_update_app(app), /*manual=*/true);
    } else if (id == "pause_resume") {
        AppHandle handle = app.handle();
        apply_resume(handle);
    } else {
        for (const auto& p : kPausePresets) {
            if (id == p.id) {
                AppHandle handle = app.handle();
                apply_pause_preset(handle, p.preset);
                return;
            }
        }
    }
}

}  // namespace pondrik

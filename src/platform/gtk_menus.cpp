#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "data_dir.h"
#include "platform/application_impl.h"
#include "platform/tray_indicator.h"

namespace pondrik {

namespace {

constexpr const char* kTrayFolderStem = "pondrik-tray-";

// "Cmd+Shift+S" -> "<Control><Shift>s"
std::string gtk_accelerator(const std::string& accelerator) {
    std::string out, part;
    std::vector<std::string> parts;
    for (char c : accelerator + "+") {
        if (c == '+' && !part.empty()) {
            parts.push_back(part);
            part.clear();
        } else if (c != '+' || part.empty()) {
            part += c;
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (i + 1 < parts.size()) {
            if (p == "Cmd" || p == "Ctrl" || p == "CmdOrCtrl" || p == "CommandOrControl") {
                out += "<Control>";
            } else if (p == "Shift") {
                out += "<Shift>";
            } else if (p == "Alt" || p == "Option") {
                out += "<Alt>";
            }
        } else if (p == ",") {
            out += "comma";
        } else {
            out += p.size() == 1 ? std::string(1, static_cast<char>(std::tolower(p[0]))) : p;
        }
    }
    return out;
}

struct ItemData {
    GtkMenus* menus;
    std::string id;
};

void on_item(GtkMenuItem*, gpointer data) {
    auto* item = static_cast<ItemData*>(data);
    item->menus->activate(item->id);
}

void free_item(gpointer data, GClosure*) {
    delete static_cast<ItemData*>(data);
}

WebKitWebView* focused_view(Application::Impl& impl) {
    for (auto& [label, w] : impl.windows_by_label) {
        if (gtk_window_is_active(GTK_WINDOW(w->window))) {
            return w->view;
        }
    }
    return nullptr;
}

void on_about(GtkMenuItem*, gpointer data) {
    auto* impl = static_cast<Application::Impl*>(data);
    const auto& id = impl->options.context.identity;
    const char* authors[] = {id.authors.c_str(), nullptr};
    gtk_show_about_dialog(nullptr, "program-name", id.product_name.c_str(), "version",
                          id.version.c_str(), "comments", id.description.c_str(), "authors",
                          authors, nullptr);
}

void on_editing(GtkMenuItem* self, gpointer data) {
    auto* impl = static_cast<Application::Impl*>(data);
    if (WebKitWebView* view = focused_view(*impl)) {
        webkit_web_view_execute_editing_command(
            view, static_cast<const char*>(g_object_get_data(G_OBJECT(self), "pondrik-command")));
    }
}

}  // namespace

GtkMenus::~GtkMenus() {
    if (accel_) {
        g_object_unref(accel_);
    }
}

void GtkMenus::add_menu_event_handler(Handler handler) {
    handlers_.push_back(std::move(handler));
}

void GtkMenus::activate(const std::string& id) {
    for (const auto& h : handlers_) {
        h(id);
    }
}

GtkWidget* GtkMenus::build(const std::vector<MenuEntry>& entries, bool with_accelerators) {
    GtkWidget* menu = gtk_menu_new();
    if (with_accelerators) {
        gtk_menu_set_accel_group(GTK_MENU(menu), accel_);
    }
    for (const auto& e : entries) {
        GtkWidget* item = nullptr;
        using K = MenuEntry::Kind;
        switch (e.kind) {
            case K::separator:
                item = gtk_separator_menu_item_new();
                break;
            case K::submenu:
                item = gtk_menu_item_new_with_label(e.label.c_str());
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(item),
                                          build(e.children, with_accelerators));
                break;
            case K::item: {
                item = gtk_menu_item_new_with_label(e.label.c_str());
                g_signal_connect_data(item, "activate", G_CALLBACK(on_item),
                                      new ItemData{this, e.id}, free_item, GConnectFlags(0));
                if (with_accelerators && !e.accelerator.empty()) {
                    guint key = 0;
                    GdkModifierType mods{};
                    gtk_accelerator_parse(gtk_accelerator(e.accelerator).c_str(), &key, &mods);
                    if (key != 0) {
                        gtk_widget_add_accelerator(item, "activate", accel_, key, mods,
                                                   GTK_ACCEL_VISIBLE);
                    }
                }
                break;
            }
            case K::about: {
                std::string label = e.label.empty()
                                        ? "About " + impl_.options.context.identity.product_name
                                        : e.label;
                item = gtk_menu_item_new_with_label(label.c_str());
                g_signal_connect(item, "activate", G_CALLBACK(on_about), &impl_);
                break;
            }
            default: {
                static const std::map<K, std::pair<const char*, const char*>> editing = {
                    {K::undo, {"Undo", WEBKIT_EDITING_COMMAND_UNDO}},
                    {K::redo, {"Redo", WEBKIT_EDITING_COMMAND_REDO}},
                    {K::cut, {"Cut", WEBKIT_EDITING_COMMAND_CUT}},
                    {K::copy, {"Copy", WEBKIT_EDITING_COMMAND_COPY}},
                    {K::paste, {"Paste", WEBKIT_EDITING_COMMAND_PASTE}},
                    {K::select_all, {"Select All", WEBKIT_EDITING_COMMAND_SELECT_ALL}},
                };
                const auto& [label, command] = editing.at(e.kind);
                item = gtk_menu_item_new_with_label(e.label.empty() ? label : e.label.c_str());
                g_object_set_data(G_OBJECT(item), "pondrik-command", const_cast<char*>(command));
                g_signal_connect(item, "activate", G_CALLBACK(on_editing), &impl_);
                break;
            }
        }
        gtk_widget_set_sensitive(item, e.enabled);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    return menu;
}

ErrorText GtkMenus::set_app_menu(const std::vector<MenuEntry>& menu) {
    if (!accel_) {
        accel_ = gtk_accel_group_new();
        for (auto& [label, w] : impl_.windows_by_label) {
            gtk_window_add_accel_group(GTK_WINDOW(w->window), accel_);
        }
    }
    if (app_menu_) {
        gtk_widget_destroy(app_menu_);
    }
    app_menu_ = build(menu, true);
    g_object_ref_sink(app_menu_);
    return std::nullopt;
}

void GtkMenus::attach_accelerators(GtkWindow* window) {
    if (accel_) {
        gtk_window_add_accel_group(window, accel_);
    }
}

bool GtkMenus::popup_app_menu(GdkEvent* trigger) {
    if (!app_menu_) {
        return false;
    }
    gtk_menu_popup_at_pointer(GTK_MENU(app_menu_), trigger);
    return true;
}

void GtkMenus::popup_app_menu_at(const std::string& label) {
    WebWindow* w = impl_.find(label);
    if (!app_menu_ || !w || !gtk_widget_get_visible(w->window)) {
        return;
    }
    // Nothing of ours was pressed: the menu comes up as if by the menu key, so that it takes the
    // keyboard and GTK has an event to hand the window manager.
    GdkWindow* gdk = gtk_widget_get_window(w->window);
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w->window));
    GdkDevice* keyboard = seat ? gdk_seat_get_keyboard(seat) : nullptr;
    GdkEvent* trigger = nullptr;
    if (gdk && keyboard) {
        trigger = gdk_event_new(GDK_KEY_PRESS);
        trigger->key.window = GDK_WINDOW(g_object_ref(gdk));
        trigger->key.send_event = TRUE;
        trigger->key.time = GDK_CURRENT_TIME;
        trigger->key.keyval = GDK_KEY_Menu;
        gdk_event_set_device(trigger, keyboard);
    }
    gtk_menu_popup_at_widget(GTK_MENU(app_menu_), w->window, GDK_GRAVITY_NORTH_WEST,
                             GDK_GRAVITY_NORTH_WEST, trigger);
    if (trigger) {
        gdk_event_free(trigger);
    }
}

ErrorText GtkMenus::create_tray(const TrayOptions& tray) {
    // The picture must decode; the indicator then reads it by name from a private folder.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    bool decoded = gdk_pixbuf_loader_write(loader, tray.png.data(), tray.png.size(), &error) &&
                   gdk_pixbuf_loader_close(loader, &error) &&
                   gdk_pixbuf_loader_get_pixbuf(loader) != nullptr;
    g_object_unref(loader);
    if (!decoded) {
        std::string text = error ? error->message : "the tray icon could not be decoded";
        g_clear_error(&error);
        return text;
    }
    // In the session's runtime folder a crash leaves nothing in the shared temp folder, and the
    // session's end clears it. Earlier runs' leftovers go first, in either place.
    const std::filesystem::path temp = g_get_tmp_dir();
    const std::filesystem::path parent = resolve_runtime_dir().value_or(temp);
    sweep_stale_folders(parent, kTrayFolderStem);
    if (parent != temp) {
        sweep_stale_folders(temp, kTrayFolderStem);
    }
    auto held = HeldFolder::create(parent, kTrayFolderStem);
    if (!held) {
        return "no folder for the tray icon: " + held.error();
    }
    tray_folder_ = std::move(*held);
    const std::string folder = tray_folder_->path().string();
    {
        std::ofstream out(folder + "/pondrik-tray.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(tray.png.data()),
                  static_cast<std::streamsize>(tray.png.size()));
        if (!out) {
            tray_folder_.reset();
            return "cannot write the tray icon";
        }
    }
    AppIndicator* indicator =
        new_tray_indicator(impl_.options.context.identity.short_name.c_str(), "pondrik-tray");
    app_indicator_set_icon_theme_path(indicator, folder.c_str());
    app_indicator_set_icon_full(indicator, "pondrik-tray", tray.tooltip.c_str());
    app_indicator_set_title(indicator, tray.tooltip.c_str());
    app_indicator_set_menu(indicator, GTK_MENU(build(tray.menu, false)));
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    tray_ = G_OBJECT(indicator);
    return std::nullopt;
}

}  // namespace pondrik

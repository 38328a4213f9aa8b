#include "platform/tray_indicator.h"

namespace pondrik {

namespace {

// GtkStatusIcon is deprecated, and it is GTK 3's only XEmbed tray icon.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

struct TrayIndicator {
    AppIndicator parent;
};
struct TrayIndicatorClass {
    AppIndicatorClass parent_class;
};

// The icon shows the indicator's picture and status. Hiding unrealizes the tray window, so an
// icon hidden and shown again meets the same replacement; the program keeps its icon shown.
void show_state(AppIndicator* indicator, GtkStatusIcon* icon) {
    if (const char* folder = app_indicator_get_icon_theme_path(indicator)) {
        GtkIconTheme* theme = gtk_icon_theme_get_default();
        gchar** path = nullptr;
        gint count = 0;
        gtk_icon_theme_get_search_path(theme, &path, &count);
        bool known = false;
        for (gint i = 0; i < count && !known; ++i) {
            known = g_strcmp0(path[i], folder) == 0;
        }
        g_strfreev(path);
        if (!known) {
            gtk_icon_theme_append_search_path(theme, folder);
        }
    }
    const AppIndicatorStatus status = app_indicator_get_status(indicator);
    const char* name = status == APP_INDICATOR_STATUS_ATTENTION
                           ? app_indicator_get_attention_icon(indicator)
                           : app_indicator_get_icon(indicator);
    if (name) {
        gtk_status_icon_set_from_icon_name(icon, name);
    }
    gtk_status_icon_set_visible(icon, status != APP_INDICATOR_STATUS_PASSIVE);
}

void on_icon_changed(AppIndicator* indicator, gpointer icon) {
    show_state(indicator, GTK_STATUS_ICON(icon));
}

void on_status_changed(AppIndicator* indicator, const gchar*, gpointer icon) {
    show_state(indicator, GTK_STATUS_ICON(icon));
}

// A click, left or right, opens the indicator's menu at the icon.
void popup_menu(GtkStatusIcon* icon, guint button, guint time, gpointer indicator) {
    if (GtkMenu* menu = app_indicator_get_menu(APP_INDICATOR(indicator))) {
        gtk_menu_popup(menu, nullptr, nullptr, gtk_status_icon_position_menu, icon, button, time);
    }
}

void on_activate(GtkStatusIcon* icon, gpointer indicator) {
    popup_menu(icon, 1, gtk_get_current_event_time(), indicator);
}

GtkStatusIcon* fallback(AppIndicator* indicator) {
    // Created shown, under the program's own window class: naming it now would replace its window.
    GtkStatusIcon* icon = gtk_status_icon_new();
    if (const char* title = app_indicator_get_title(indicator)) {
        gtk_status_icon_set_title(icon, title);
    }
    show_state(indicator, icon);
    g_signal_connect(indicator, APP_INDICATOR_SIGNAL_NEW_ICON, G_CALLBACK(on_icon_changed), icon);
    g_signal_connect(indicator, APP_INDICATOR_SIGNAL_NEW_ATTENTION_ICON,
                     G_CALLBACK(on_icon_changed), icon);
    g_signal_connect(indicator, APP_INDICATOR_SIGNAL_NEW_STATUS, G_CALLBACK(on_status_changed),
                     icon);
    g_signal_connect(icon, "activate", G_CALLBACK(on_activate), indicator);
    g_signal_connect(icon, "popup-menu", G_CALLBACK(popup_menu), indicator);
    return icon;
}

void unfallback(AppIndicator* indicator, GtkStatusIcon* icon) {
    g_signal_handlers_disconnect_by_data(indicator, icon);
    g_signal_handlers_disconnect_by_data(icon, indicator);
    gtk_status_icon_set_visible(icon, FALSE);
    g_object_unref(icon);
}

G_GNUC_END_IGNORE_DEPRECATIONS

void class_init(gpointer klass, gpointer) {
    auto* indicator_class = static_cast<AppIndicatorClass*>(klass);
    indicator_class->fallback = fallback;
    indicator_class->unfallback = unfallback;
}

GType tray_indicator_type() {
    static const GType type = g_type_register_static_simple(
        APP_INDICATOR_TYPE, "PondrikTrayIndicator", sizeof(TrayIndicatorClass), class_init,
        sizeof(TrayIndicator), nullptr, GTypeFlags{});
    return type;
}

}  // namespace

AppIndicator* new_tray_indicator(const char* id, const char* icon_name) {
    return APP_INDICATOR(g_object_new(tray_indicator_type(), "id", id, "category",
                                      "ApplicationStatus", "icon-name", icon_name, nullptr));
}

}  // namespace pondrik

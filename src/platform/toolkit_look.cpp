#include "platform/toolkit_look.h"

#include <gtk/gtk.h>

namespace pondrik {

namespace {

// The colours of ui/styles.css: a closed drop-down's box and text, and the pink accent tinted
// down so that the chosen item's pale text stays legible on it. WebKit lists a drop-down's
// options in a tree view of a plain popup window, which no style class tells apart: the program
// shows no other tree view.
constexpr const char* kMenuCss = R"CSS(
menu, .menu, .context-menu, treeview.view {
    background-color: #1e1e2c;
    color: #e0e0e8;
}
menu menuitem:hover, .menu menuitem:hover, treeview.view:selected {
    background-color: #5c2a3c;
    color: #ffe4ec;
}
)CSS";

}  // namespace

void give_toolkit_the_pages_look() {
    // The dark variant of the theme for dialogs and everything the style sheet below leaves out.
    if (GtkSettings* settings = gtk_settings_get_default()) {
        g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
    }
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr) {
        return;
    }
    GtkCssProvider* css = gtk_css_provider_new();
    if (gtk_css_provider_load_from_data(css, kMenuCss, -1, nullptr)) {
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    g_object_unref(css);
}

}  // namespace pondrik

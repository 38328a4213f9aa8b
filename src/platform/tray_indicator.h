#pragma once

#include <libayatana-appindicator/app-indicator.h>

namespace pondrik {

// An AppIndicator whose stand-in on a desktop without a StatusNotifier host (a GtkStatusIcon in
// an XEmbed tray) keeps the tray window GTK made for it. The library's own stand-in names the icon
// after creating it, and GTK replaces the mapped tray window for that; the replacement's first map
// unbalances GDK's update freeze (a Gdk-CRITICAL from gdk_window_thaw_toplevel_updates at every
// start beside such a tray).
// An indicator of the application-status category.
AppIndicator* new_tray_indicator(const char* id, const char* icon_name);

}  // namespace pondrik

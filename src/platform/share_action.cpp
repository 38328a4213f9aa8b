#include "platform/share_action.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <iostream>
#include <string>

#include "framework/process_control.h"

namespace pondrik {
namespace {

struct ShowRequest {
    std::string uri;
    std::filesystem::path file;
    bool copied = false;
    DialogService* dialogs = nullptr;
};

// Where the picture is, for a user whom no file manager has shown it.
void tell_where(const ShowRequest& request) {
    if (!request.dialogs) {
        return;
    }
    std::string text = "The picture is saved as " + request.file.string() + ".";
    if (request.copied) {
        text += " It is also on the clipboard.";
    }
    request.dialogs->show_async(MessageDialog::ok("Share", text, DialogKind::info), [](bool) {});
}

void open_folder(const ShowRequest& request) {
    auto error =
        open_detached({"xdg-open", request.file.parent_path().string()}, [request](bool opened) {
            if (!opened) {
                std::cerr << "[share] no program opened the folder\n";
                tell_where(request);
            }
        });
    if (error) {
        std::cerr << "[share] cannot open the folder: " << *error << "\n";
        tell_where(request);
    }
}

void on_shown(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) {
        g_variant_unref(reply);
        return;
    }
    std::cerr << "[share] no file manager answered: " << error->message << "\n";
    g_clear_error(&error);
    open_folder(*request);
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<ShowRequest*>(data);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    if (!bus) {
        std::cerr << "[share] no session bus: " << error->message << "\n";
        g_clear_error(&error);
        open_folder(*request);
        delete request;
        return;
    }
    const gchar* uris[] = {request->uri.c_str(), nullptr};
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems",
                           g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                           nullptr, on_shown, request);
    g_object_unref(bus);
}

}  // namespace

void DesktopShareAction::share(const std::filesystem::path& file) {
    GError* error = nullptr;
    bool copied = false;
    if (GdkPixbuf* picture = gdk_pixbuf_new_from_file(file.c_str(), &error)) {
        gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), picture);
        g_object_unref(picture);
        copied = true;
    } else {
        std::cerr << "[share] cannot copy the picture: " << error->message << "\n";
        g_clear_error(&error);
    }
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, &error);
    if (!uri) {
        std::cerr << "[share] cannot name the file: " << error->message << "\n";
        g_clear_error(&error);
        return;
    }
    auto* request = new ShowRequest{uri, file, copied, dialogs_};
    g_free(uri);
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, request);
}

}  // namespace pondrik

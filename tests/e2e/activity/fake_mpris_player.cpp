// A media player on the session bus for the tests: owns org.mpris.MediaPlayer2.NAME and reports
// STATUS as its PlaybackStatus ("hang" takes 3 s to answer). Prints "ready" once the name is
// its own, then runs until killed.
#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* kIntrospection =
    "<node><interface name='org.mpris.MediaPlayer2.Player'>"
    "<property name='PlaybackStatus' type='s' access='read'/>"
    "</interface></node>";

std::string g_status;

GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* property, GError**, gpointer) {
    if (std::strcmp(property, "PlaybackStatus") != 0) {
        return nullptr;
    }
    if (g_status == "hang") {
        g_usleep(3 * G_USEC_PER_SEC);
        return g_variant_new_string("Playing");
    }
    return g_variant_new_string(g_status.c_str());
}

const GDBusInterfaceVTable kVtable = {nullptr, get_property, nullptr, {}};

void on_bus(GDBusConnection* connection, const gchar*, gpointer) {
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    g_dbus_connection_register_object(connection, "/org/mpris/MediaPlayer2", info->interfaces[0],
                                      &kVtable, nullptr, nullptr, nullptr);
    g_dbus_node_info_unref(info);
}

void on_name(GDBusConnection*, const gchar*, gpointer) {
    std::puts("ready");
    std::fflush(stdout);
}

void on_lost(GDBusConnection*, const gchar*, gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s NAME STATUS\n", argv[0]);
        return 2;
    }
    g_status = argv[2];
    const std::string name = std::string("org.mpris.MediaPlayer2.") + argv[1];
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_bus_own_name(G_BUS_TYPE_SESSION, name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name,
                   on_lost, loop, nullptr);
    g_main_loop_run(loop);
    return 1;
}

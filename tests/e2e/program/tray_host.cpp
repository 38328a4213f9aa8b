// tray_host: a stand-in for a desktop panel's tray, for end-to-end tests on a private session bus.
// Owns org.kde.StatusNotifierWatcher, so that tray icons export their menus there; once an icon
// has registered it prints "item" and then reads one menu label per line from standard input and
// clicks the first item of the icon's menu bearing it, answering "clicked" or "missing".

#include <gio/gio.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace {

const char* kIntrospection = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

GMainLoop* loop = nullptr;
std::string item_bus, item_path;

void on_call(GDBusConnection*, const char* sender, const char*, const char*, const char* method,
             GVariant* params, GDBusMethodInvocation* invocation, gpointer) {
    if (std::string(method) == "RegisterStatusNotifierItem") {
        const char* service = nullptr;
        g_variant_get(params, "(&s)", &service);
        // Either an object path on the caller's connection or a bus name.
        item_bus = service[0] == '/' ? sender : service;
        item_path = service[0] == '/' ? service : "/StatusNotifierItem";
        g_main_loop_quit(loop);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_get(GDBusConnection*, const char*, const char*, const char*, const char* property,
                 GError**, gpointer) {
    std::string p = property;
    if (p == "IsStatusNotifierHostRegistered")
        return g_variant_new_boolean(TRUE);
    if (p == "ProtocolVersion")
        return g_variant_new_int32(0);
    return g_variant_new_strv(nullptr, 0);
}

// The id of the first item labelled `label` in a dbusmenu layout (id, props, children).
std::optional<int> find_item(GVariant* layout, const std::string& label) {
    int id = 0;
    GVariant* props = nullptr;
    GVariant* children = nullptr;
    g_variant_get(layout, "(i@a{sv}@av)", &id, &props, &children);
    std::optional<int> found;
    const char* text = nullptr;
    if (g_variant_lookup(props, "label", "&s", &text) && label == text)
        found = id;
    for (gsize i = 0; !found && i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        found = find_item(child, label);
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(props);
    g_variant_unref(children);
    return found;
}

}  // namespace

int main() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::cerr << "tray_host: no session bus: " << error->message << "\n";
        return 1;
    }
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    GDBusInterfaceVTable vtable{on_call, on_get, nullptr, {}};
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0], &vtable,
                                      nullptr, nullptr, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!owned) {
        std::cerr << "tray_host: " << error->message << "\n";
        return 1;
    }
    g_variant_unref(owned);
    std::cout << "watching" << std::endl;
    loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);

    GVariant* menu = g_dbus_connection_call_sync(
        bus, item_bus.c_str(), item_path.c_str(), "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (!menu) {
        std::cerr << "tray_host: no menu: " << error->message << "\n";
        return 1;
    }
    GVariant* boxed = nullptr;
    g_variant_get(menu, "(v)", &boxed);
    std::string menu_path = g_variant_get_string(boxed, nullptr);
    g_variant_unref(boxed);
    g_variant_unref(menu);
    std::cout << "item" << std::endl;

    for (std::string label; std::getline(std::cin, label);) {
        const char* no_props[] = {nullptr};
        GVariant* answer = g_dbus_connection_call_sync(
            bus, item_bus.c_str(), menu_path.c_str(), "com.canonical.dbusmenu", "GetLayout",
            g_variant_new("(ii^as)", 0, -1, no_props), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
            nullptr, nullptr);
        std::optional<int> id;
        if (answer) {
            GVariant* layout = g_variant_get_child_value(answer, 1);
            id = find_item(layout, label);
            g_variant_unref(layout);
            g_variant_unref(answer);
        }
        if (!id) {
            std::cout << "missing" << std::endl;
            continue;
        }
        GVariant* done = g_dbus_connection_call_sync(
            bus, item_bus.c_str(), menu_path.c_str(), "com.canonical.dbusmenu", "Event",
            g_variant_new("(isvu)", *id, "clicked", g_variant_new_int32(0), 0u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (done)
            g_variant_unref(done);
        std::cout << (done ? "clicked" : "missing") << std::endl;
    }
    return 0;
}

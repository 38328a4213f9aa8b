#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "platform/share_action.h"

namespace pondrik {
namespace {

// Answers ShowItems as a file manager would, keeping the addresses it was asked to show.
class StandInFileManager {
public:
    StandInFileManager() {
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(R"(<node>
              <interface name="org.freedesktop.FileManager1">
                <method name="ShowItems">
                  <arg type="as" name="uris" direction="in"/>
                  <arg type="s" name="startup_id" direction="in"/>
                </method>
              </interface></node>)",
                                                           nullptr);
        static const GDBusInterfaceVTable vtable = {
            &StandInFileManager::on_call, nullptr, nullptr, {}};
        g_dbus_connection_register_object(bus_, "/org/freedesktop/FileManager1",
                                          info->interfaces[0], &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(info);
        owner_ = g_bus_own_name_on_connection(
            bus_, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
            &StandInFileManager::on_owned, nullptr, this, nullptr);
        spin_until([this] { return owned_; });
    }
    ~StandInFileManager() {
        g_bus_unown_name(owner_);
        g_object_unref(bus_);
    }

    std::vector<std::string> shown;
    bool owned_ = false;

    static bool spin_until(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            g_main_context_iteration(nullptr, FALSE);
        return done();
    }

private:
    static void on_owned(GDBusConnection*, const gchar*, gpointer self) {
        static_cast<StandInFileManager*>(self)->owned_ = true;
    }
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        GVariantIter* uris = nullptr;
        const gchar* startup = nullptr;
        g_variant_get(parameters, "(as&s)", &uris, &startup);
        const gchar* uri = nullptr;
        while (g_variant_iter_next(uris, "&s", &uri))
            static_cast<StandInFileManager*>(self)->shown.push_back(uri);
        g_variant_iter_free(uris);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    GDBusConnection* bus_ = nullptr;
    guint owner_ = 0;
};

TEST(DesktopShareAction, CopiesThePictureAndShowsTheFileInTheFileManager) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    testing::TempDir dir("share-desktop");
    const std::filesystem::path file = dir.path() / "Stats Gâteau.png";
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 24, 12);
    gdk_pixbuf_fill(picture, 0x33aa55ff);
    ASSERT_TRUE(gdk_pixbuf_save(picture, file.c_str(), "png", nullptr, nullptr));
    g_object_unref(picture);

    StandInFileManager manager;
    ASSERT_TRUE(manager.owned_);
    DesktopShareAction().share(file);
    ASSERT_TRUE(StandInFileManager::spin_until([&] { return !manager.shown.empty(); }));
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    EXPECT_EQ(manager.shown, std::vector<std::string>{uri});
    g_free(uri);

    GdkPixbuf* pasted = gtk_clipboard_wait_for_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(pasted), 24);
    EXPECT_EQ(gdk_pixbuf_get_height(pasted), 12);
    g_object_unref(pasted);
}

}  // namespace
}  // namespace pondrik

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "../../support/temp_dir.h"
#include "platform/share_action.h"

#include <stdlib.h>

#include <fstream>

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

bool write_picture(const std::filesystem::path& file, int width, int height) {
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    gdk_pixbuf_fill(picture, 0x33aa55ff);
    const bool saved = gdk_pixbuf_save(picture, file.c_str(), "png", nullptr, nullptr);
    g_object_unref(picture);
    return saved;
}

TEST(DesktopShareAction, CopiesThePictureAndShowsTheFileInTheFileManager) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    testing::TempDir dir("share-desktop");
    const std::filesystem::path file = dir.path() / "Stats Gâteau.png";
    ASSERT_TRUE(write_picture(file, 24, 12));

    StandInFileManager manager;
    ASSERT_TRUE(manager.owned_);
    DesktopShareAction(nullptr).share(file);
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

class RecordingDialogs : public DialogService {
public:
    bool show_blocking(const MessageDialog& dialog) override {
        shown.push_back(dialog);
        return true;
    }
    void show_async(const MessageDialog& dialog, std::function<void(bool)> done) override {
        shown.push_back(dialog);
        done(true);
    }
    std::vector<MessageDialog> shown;
};

// Without a file manager on the bus, the folder goes to xdg-open; when that opens nothing the user
// is told where the picture is.
TEST(DesktopShareAction, TellsWhereThePictureIsWhenNothingShowsIt) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    testing::TempDir dir("share-nothing");
    const std::filesystem::path file = dir.path() / "chart.png";
    ASSERT_TRUE(write_picture(file, 4, 4));
    // An xdg-open that finds no handler, as on a desktop without a file manager.
    const std::filesystem::path bin = dir.path() / "bin";
    std::filesystem::create_directory(bin);
    std::ofstream(bin / "xdg-open")
        << "#!/bin/sh\necho \"no method available for opening $1\" >&2\n"
           "echo \"$1\" > \"$(dirname \"$0\")/asked\"\nexit 3\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = bin.string() + ":" + (getenv("PATH") ? getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);

    RecordingDialogs dialogs;
    DesktopShareAction(&dialogs).share(file);
    ASSERT_TRUE(StandInFileManager::spin_until([&] { return !dialogs.shown.empty(); }));
    EXPECT_EQ(dialogs.shown[0].title, "Share");
    EXPECT_EQ(dialogs.shown[0].message,
              "The picture is saved as " + file.string() + ". It is also on the clipboard.");
    std::ifstream asked(bin / "asked");
    std::string folder;
    std::getline(asked, folder);
    EXPECT_EQ(folder, dir.path().string());
}

}  // namespace
}  // namespace pondrik

#include "platform/application.h"

#include <gdk/gdkx.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "framework/main_thread.h"
#include "framework/page_addresses.h"
#include "platform/application_impl.h"
#include "platform/toolkit_look.h"

namespace pondrik {

Application::Impl::Impl(ApplicationOptions opts)
    : options(std::move(opts)),
      resources(options.resource_dir),
      hub([this](const std::string& label, const std::string& event, const std::string& payload) {
          deliver_event(label, event, payload);
      }),
      windows(*this),
      process(*this),
      menus(*this) {}

Application::Impl::~Impl() {
    if (web_context) {
        g_object_unref(web_context);
    }
    if (gtk_app) {
        g_object_unref(gtk_app);
    }
}

WebWindow* Application::Impl::find(const std::string& label) {
    auto it = windows_by_label.find(label);
    return it == windows_by_label.end() ? nullptr : it->second.get();
}

void Application::Impl::deliver_event(const std::string& label, const std::string& event,
                                      const std::string& payload_json) {
    WebWindow* w = find(label);
    if (!w) {
        return;
    }
    // The payload is spliced into a script: only a well-formed JSON value may pass.
    if (!nlohmann::json::accept(payload_json)) {
        std::cerr << "[pondrik] event " << event << " dropped: payload is not JSON\n";
        return;
    }
    std::string script =
        "window.__PONDRIK__&&window.__PONDRIK__.deliver&&window.__PONDRIK__.deliver(" +
        nlohmann::json(event).dump() + "," + payload_json + ")";
    webkit_web_view_evaluate_javascript(w->view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

WebKitWebContext* Application::Impl::ensure_web_context() {
    if (web_context) {
        return web_context;
    }
    std::string data_dir = options.webview_data_dir.string();
    std::string cache_dir = (options.webview_data_dir / "cache").string();
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                        "base-cache-directory", cache_dir.c_str(), nullptr);
    web_context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // One web process for all windows keeps the memory down; the pages are our own.
    webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_schemes();
    return web_context;
}

void Application::Impl::register_schemes() {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kPagesScheme);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAssetScheme);
    // Pages fetch clips over the asset scheme (then play them from blob: addresses).
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAssetScheme);
    register_pages_scheme(web_context, options.pages);
    register_asset_scheme(web_context, &resources);
}

Application::Application(ApplicationOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {
    MainThread::set_current();
    impl_->gtk_app = gtk_application_new(
        impl_->options.context.identity.bundle_id.c_str(),
        impl_->options.unique ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE);
    g_set_application_name(impl_->options.context.identity.product_name.c_str());

    // Placing the windows, keeping the pet above the others, cutting its shape and seeing which
    // window is in front all need X11; on a Wayland session that is XWayland.
    gdk_set_allowed_backends("x11");
    gtk_init_check(nullptr, nullptr);
    // Taking the dark theme makes GTK parse a whole theme again, which takes longer than starting
    // GTK itself: it waits until the first window and its page are on their way.
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer) {
            give_toolkit_the_pages_look();
            return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);

    const auto& icon = impl_->options.context.default_icon_rgba;
    if (icon.size() == static_cast<std::size_t>(kDefaultIconSize * kDefaultIconSize * 4)) {
        GBytes* bytes = g_bytes_new(icon.data(), icon.size());
        GdkPixbuf* pixbuf =
            gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, kDefaultIconSize,
                                      kDefaultIconSize, kDefaultIconSize * 4);
        gtk_window_set_default_icon(pixbuf);
        g_object_unref(pixbuf);
        g_bytes_unref(bytes);
    }
}

Application::~Application() = default;

void Application::set_command_handler(CommandHandler handler) {
    impl_->handler = std::move(handler);
}

void Application::set_setup(Setup setup) {
    impl_->setup = std::move(setup);
}

void Application::set_reopen(std::function<void(Application&)> reopen) {
    impl_->reopen = std::move(reopen);
}

namespace {

void on_activate(GApplication*, gpointer data) {
    auto* app = static_cast<Application*>(data);
    auto* impl = reinterpret_cast<Application::Impl*>(
        g_object_get_data(G_OBJECT(g_application_get_default()), "pondrik-impl"));
    // Later activations come from further starts of the program (unique applications only).
    if (impl->activated) {
        if (impl->reopen) {
            impl->reopen(*app);
        }
        return;
    }
    impl->activated = true;
    // Hold the application while windows come and go (the pet window may be hidden).
    g_application_hold(g_application_get_default());
    for (const auto& w : impl->options.context.windows) {
        if (auto error = impl->windows.create(w)) {
            std::cerr << "[pondrik] window " << w.label << " not created: " << *error << "\n";
        }
    }
    if (impl->setup) {
        if (auto error = impl->setup(*app)) {
            std::cerr << "[pondrik] setup failed: " << *error << "\n";
            impl->exit_code = 1;
            g_application_quit(g_application_get_default());
        }
    }
}

}  // namespace

int Application::run() {
    impl_->page_calls = std::make_unique<PageCalls>(
        FrameworkServices{impl_->windows, impl_->hub, impl_->dialogs, impl_->opener, impl_->process,
                          impl_->resources, impl_->options.context.grant},
        impl_->handler);
    g_object_set_data(G_OBJECT(impl_->gtk_app), "pondrik-impl", impl_.get());
    g_signal_connect(impl_->gtk_app, "activate", G_CALLBACK(on_activate), this);
    char* argv[] = {const_cast<char*>("pondrik"), nullptr};
    int status = g_application_run(G_APPLICATION(impl_->gtk_app), 1, argv);
    return impl_->exit_code != 0 ? impl_->exit_code : status;
}

const AppContext& Application::context() const {
    return impl_->options.context;
}
ManagedState& Application::state() {
    return impl_->state;
}
Windows& Application::windows() {
    return impl_->windows;
}
EventSink& Application::events() {
    return impl_->hub;
}
DialogService& Application::dialogs() {
    return impl_->dialogs;
}
Opener& Application::opener() {
    return impl_->opener;
}
ProcessControl& Application::process() {
    return impl_->process;
}
MenuService& Application::menus() {
    return impl_->menus;
}
const ResourceFolder& Application::resources() const {
    return impl_->resources;
}

// ---- process -----------------------------------------------------------------------------

void GtkProcess::exit(int code) {
    if (!MainThread::is_current()) {
        MainThread::post([this, code] { exit(code); });
        for (;;) {
            pause();
        }
    }
    // Close the windows first so that their web processes end with us.
    std::vector<GtkWidget*> open;
    for (auto& [label, w] : impl_.windows_by_label) {
        open.push_back(w->window);
    }
    for (GtkWidget* w : open) {
        gtk_widget_destroy(w);
    }
    impl_.menus.remove_tray_picture();
    std::fflush(nullptr);
    std::exit(code);
}

ErrorText GtkProcess::relaunch() {
    // The new process must become the running instance, not hand itself over to this one.
    GApplication* app = G_APPLICATION(impl_.gtk_app);
    if (GDBusConnection* bus = g_application_get_dbus_connection(app);
        bus && !(g_application_get_flags(app) & G_APPLICATION_NON_UNIQUE)) {
        GVariant* released = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "ReleaseName", g_variant_new("(s)", g_application_get_application_id(app)), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        if (released) {
            g_variant_unref(released);
        }
    }
    // The restart is the user's doing (an update they accepted, "Start over"): the time of their
    // last click goes along as a startup notification id, so that the window manager lets the
    // new process's first windows come to the front.
    std::vector<std::pair<std::string, std::string>> environment;
    if (GdkDisplay* display = gdk_display_get_default(); display && GDK_IS_X11_DISPLAY(display)) {
        if (const guint32 time = gdk_x11_display_get_user_time(display); time != 0) {
            environment.emplace_back("DESKTOP_STARTUP_ID",
                                     "pondrik-restart_TIME" + std::to_string(time));
        }
    }
    if (auto error = spawn_detached(own_command_line(), environment)) {
        return error;
    }
    exit(0);
    return std::nullopt;  // not reached
}

}  // namespace pondrik

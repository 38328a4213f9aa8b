#pragma once

// Internals of Application shared by the platform's source files; not for use outside
// src/platform/.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/event_hub.h"
#include "framework/page_calls.h"
#include "fs/held_folder.h"
#include "platform/application.h"

namespace pondrik {

// One window: a GtkWindow holding one WebKitWebView with its own content manager, so that every
// call from a page knows its window.
struct WebWindow {
    Application::Impl* owner = nullptr;
    std::string label;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
    // Given to the top frame of each page this window shows, and to no subframe: a call that
    // lacks it was not made by the page itself.
    std::string call_token;
    bool ignore_cursor = false;
    // Set when the page itself asked for the close: its page has already done what a close needs.
    bool close_requested_by_page = false;
    // See WindowOptions::unheard_close_event.
    std::string unheard_close_event;
    // Where the window stood when it was last hidden: GTK forgets an unmapped window's place and
    // the window manager would put it wherever it puts new windows.
    std::optional<std::pair<int, int>> hidden_at;
    // The shape the page asked for (see Windows::set_shape); none asked: the whole window.
    std::optional<std::vector<ShapeRect>> shape;
    // A shape given but not yet cut: it waits for the view's drawing of the painting it belongs
    // to (see set_shape), or for `shape_deadline` when no drawing comes; `shape_retry` asks the
    // next frame to look.
    bool shape_pending = false;
    guint shape_deadline = 0;
    guint shape_retry = 0;
    // The cut in effect (null: none), and what its making added to the one before, which the X
    // server then reports as exposed. Owned.
    cairo_region_t* cut_region = nullptr;
    cairo_region_t* uncovered = nullptr;
    bool transparent = false;
    // Whether the web view leaves out the window's bottom row (see renew_picture).
    bool short_view = false;
    // Tests only: lets this window show a page of another origin, to prove such pages get no
    // answers.
    bool allow_foreign_pages = false;
};

class GtkWindows : public Windows {
public:
    explicit GtkWindows(Application::Impl& impl) : impl_(impl) {}
    std::vector<std::string> labels() override;
    ErrorText create(const WindowOptions& options) override;
    ErrorText show(const std::string& label) override;
    ErrorText hide(const std::string& label) override;
    ErrorText focus(const std::string& label) override;
    ErrorText close(const std::string& label) override;
    ErrorText destroy(const std::string& label) override;
    std::optional<PhysicalPosition> outer_position(const std::string& label) override;
    ErrorText set_position(const std::string& label, double x, double y) override;
    ErrorText set_ignore_cursor_events(const std::string& label, bool ignore) override;
    ErrorText start_dragging(const std::string& label) override;
    Result<bool> set_shape(const std::string& label, const std::vector<ShapeRect>& rects) override;
    Result<bool> renew_picture(const std::string& label) override;
    std::optional<MonitorInfo> current_monitor(const std::string& label) override;
    std::optional<double> scale_factor(const std::string& label) override;
    ErrorText float_above_all(const std::string& label) override;

private:
    Application::Impl& impl_;
};

class GtkDialogs : public DialogService {
public:
    bool show_blocking(const MessageDialog& dialog) override;
    void show_async(const MessageDialog& dialog, std::function<void(bool ok)> done) override;
};

class GtkProcess : public ProcessControl {
public:
    explicit GtkProcess(Application::Impl& impl) : impl_(impl) {}
    [[noreturn]] void exit(int code) override;
    ErrorText relaunch() override;

private:
    Application::Impl& impl_;
};

class GtkMenus : public MenuService {
public:
    explicit GtkMenus(Application::Impl& impl) : impl_(impl) {}
    ~GtkMenus() override;
    ErrorText set_app_menu(const std::vector<MenuEntry>& menu) override;
    ErrorText create_tray(const TrayOptions& tray) override;
    void add_menu_event_handler(Handler handler) override;
    void popup_app_menu_at(const std::string& label) override;

    // Shows the application menu at the pointer; false when there is none.
    bool popup_app_menu(GdkEvent* trigger);
    // Makes the accelerators work in a new window.
    void attach_accelerators(GtkWindow* window);
    void activate(const std::string& id);
    // Removes the tray icon's picture folder; the program is about to end.
    void remove_tray_picture() { tray_folder_.reset(); }

private:
    GtkWidget* build(const std::vector<MenuEntry>& entries, bool with_accelerators);

    Application::Impl& impl_;
    GtkWidget* app_menu_ = nullptr;
    GtkAccelGroup* accel_ = nullptr;
    GObject* tray_ = nullptr;
    std::optional<HeldFolder> tray_folder_;  // the indicator reads the icon's picture from there
    std::vector<Handler> handlers_;
};

struct Application::Impl {
    explicit Impl(ApplicationOptions opts);
    ~Impl();

    WebWindow* find(const std::string& label);
    void deliver_event(const std::string& label, const std::string& event,
                       const std::string& payload_json);
    // The web context, made when the first window needs it: making it loads WebKit's graphics
    // stack, which costs more than the window itself.
    WebKitWebContext* ensure_web_context();
    void register_schemes();

    ApplicationOptions options;
    GtkApplication* gtk_app = nullptr;
    WebKitWebContext* web_context = nullptr;
    std::map<std::string, std::unique_ptr<WebWindow>> windows_by_label;

    ManagedState state;
    ResourceFolder resources;
    EventHub hub;
    GtkWindows windows;
    GtkDialogs dialogs;
    XdgOpener opener;
    GtkProcess process;
    GtkMenus menus;
    CommandHandler handler;
    Setup setup;
    std::function<void(Application&)> reopen;
    bool activated = false;
    std::unique_ptr<PageCalls> page_calls;
    int exit_code = 0;
    ErrorText setup_error;
};

// Scheme handlers (scheme_handlers.cpp).
void register_pages_scheme(WebKitWebContext* context, const EmbeddedAssets* pages);
void register_asset_scheme(WebKitWebContext* context, const ResourceFolder* resources);

}  // namespace pondrik

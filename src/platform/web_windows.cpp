// Windows and their webviews, the command bridge and the navigation rules.
#include <nlohmann/json.hpp>

#include <sys/random.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <utility>

#include <gdk/gdkx.h>

#include "framework/main_thread.h"
#include "framework/page_addresses.h"
#include "platform/application_impl.h"

namespace pondrik {

namespace {

constexpr const char* kHandlerName = "pondrik";

std::string page_uri(const std::string& url) {
    std::string path = url;
    while (!path.empty() && path[0] == '/') {
        path.erase(0, 1);
    }
    return std::string(kPagesOrigin) + "/" + path;
}

// ---- the bridge ------------------------------------------------------------------------------

// 128 random bits as hex: the window's call token.
std::string new_call_token() {
    unsigned char bytes[16] = {};
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        }
    }
    std::string out;
    char hex[3];
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        out += hex;
    }
    return out;
}

std::string js_string_property(JSCValue* object, const char* name) {
    JSCValue* v = jsc_value_object_get_property(object, name);
    std::string out;
    if (v && jsc_value_is_string(v)) {
        char* s = jsc_value_to_string(v);
        out = s;
        g_free(s);
    }
    if (v) {
        g_object_unref(v);
    }
    return out;
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer data) {
    auto* w = static_cast<WebWindow*>(data);
    Invocation call;
    call.window_label = w->label;
    if (jsc_value_is_object(message)) {
        call.command = js_string_property(message, "cmd");
        JSCValue* args = jsc_value_object_get_property(message, "args");
        if (args && !jsc_value_is_undefined(args) && !jsc_value_is_null(args)) {
            char* json = jsc_value_to_json(args, 0);
            call.args_json = json ? json : "{}";
            g_free(json);
        } else {
            call.args_json = "{}";
        }
        if (args) {
            g_object_unref(args);
        }
    }
    JSCContext* js = jsc_value_get_context(message);
    g_object_ref(js);
    webkit_script_message_reply_ref(reply);
    call.responder =
        std::make_shared<CommandResponder>(call.command, [js, reply](bool ok, std::string text) {
            MainThread::post([js, reply, ok, text = std::move(text)] {
                if (ok) {
                    JSCValue* value = jsc_value_new_from_json(js, text.c_str());
                    if (!value) {
                        value = jsc_value_new_null(js);
                    }
                    webkit_script_message_reply_return_value(reply, value);
                    g_object_unref(value);
                } else {
                    webkit_script_message_reply_return_error_message(reply, text.c_str());
                }
                webkit_script_message_reply_unref(reply);
                g_object_unref(js);
            });
        });
    // The page's address says nothing of the frame that called: the message handler is there in
    // every frame. Only the page itself holds the token.
    if (!jsc_value_is_object(message) || js_string_property(message, "token") != w->call_token) {
        call.responder->reject(foreign_page_error());
        return TRUE;
    }
    if (call.command.empty()) {
        call.responder->reject("a call names no command");
        return TRUE;
    }
    w->owner->page_calls->handle(call, webkit_web_view_get_uri(w->view));
    return TRUE;
}

// ---- navigation ------------------------------------------------------------------------------

// Only the application's own pages may be shown. A link to the web, e-mail or telephone is handed
// to the system's opener; everything else (a dropped file, another origin) is refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    auto* w = static_cast<WebWindow*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string target = uri ? uri : "";
    if (w->allow_foreign_pages) {
        return FALSE;
    }
    // A blank document is refused too: in the top frame it would end the page and its bridge.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_page(uri)) {
        return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    bool clicked = webkit_navigation_action_get_navigation_type(action) ==
                       WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
                   type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    if (clicked && webkit_navigation_action_is_user_gesture(action) && opener_allows(target)) {
        w->owner->opener.open_url(target);
    }
    return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* w = static_cast<WebWindow*>(data);
    if (event == WEBKIT_LOAD_COMMITTED) {
        // A new document: the old page's listeners and kept shapes are gone with it.
        w->owner->hub.forget_window(w->label);
        if (w->owner->page_calls) {
            w->owner->page_calls->forget_page(w->label);
        }
    }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent* event, WebKitHitTestResult*,
                         gpointer data) {
    auto* w = static_cast<WebWindow*>(data);
    if (w->label == "main") {
        w->owner->menus.popup_app_menu(event);
        return TRUE;  // the pet window shows the application menu, never the page's own
    }
    return FALSE;
}

gboolean on_focus_change(GtkWidget*, GdkEventFocus* event, gpointer data) {
    auto* w = static_cast<WebWindow*>(data);
    w->owner->hub.emit_to(w->label, "window-focus-changed:" + w->label,
                          event->in ? "true" : "false");
    return FALSE;
}

// A close from the window manager or the title bar goes to a page that asked to hear of it, so
// that the page leaves by its own way out (which then closes the window); other pages close at
// once, and the program tells in their place what the window's creator asked to be told.
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<WebWindow*>(data);
    const std::string event = "window-close-requested:" + w->label;
    if (w->close_requested_by_page) {
        return FALSE;
    }
    if (!w->owner->hub.listens(w->label, event)) {
        if (!w->unheard_close_event.empty()) {
            w->owner->hub.emit(w->unheard_close_event, "null");
        }
        return FALSE;
    }
    w->owner->hub.emit_to(w->label, event, "null");
    return TRUE;
}

// Brings a window the user asked for to the front, with the time of their last click or key
// (after a restart, the click that asked for it, given in the startup id): a window manager that
// prevents focus stealing leaves a window without a time behind the one in use.
void present_in_front(GtkWindow* win) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(win));
    guint32 time = gtk_get_current_event_time();
    if (time == GDK_CURRENT_TIME && GDK_IS_X11_DISPLAY(display)) {
        time = gdk_x11_display_get_user_time(display);
    }
    gtk_window_present_with_time(win, time);
}

void apply_input_shape(WebWindow* w) {
    GdkWindow* gdk = gtk_widget_get_window(w->window);
    if (!gdk) {
        return;
    }
    if (w->ignore_cursor) {
        cairo_region_t* empty = cairo_region_create();
        gdk_window_input_shape_combine_region(gdk, empty, 0, 0);
        cairo_region_destroy(empty);
    } else {
        gdk_window_input_shape_combine_region(gdk, nullptr, 0, 0);
    }
}

void forget_cut(WebWindow* w) {
    for (cairo_region_t** r : {&w->cut_region, &w->uncovered}) {
        if (*r) {
            cairo_region_destroy(*r);
            *r = nullptr;
        }
    }
}

// Without a compositing manager the X server draws an RGBA window's transparent pixels opaque
// (black). The window is then cut to the shape the page gave (X Shape), and shows only the pet's
// current picture: the cut also hides what the software renderer, which never clears a
// transparent page, leaves of earlier pictures.
bool apply_shape(WebWindow* w) {
    GdkWindow* gdk = gtk_widget_get_window(w->window);
    if (!gdk) {
        return false;
    }
    bool cut = w->shape && !gdk_screen_is_composited(gtk_widget_get_screen(w->window));
    if (!cut) {
        gdk_window_shape_combine_region(gdk, nullptr, 0, 0);
        forget_cut(w);
        return false;
    }
    std::vector<cairo_rectangle_int_t> rects;
    rects.reserve(w->shape->size());
    for (const ShapeRect& r : *w->shape) {
        rects.push_back({r.x, r.y, r.width, r.height});
    }
    // Built in one go: a union per rectangle would cost the square of their number.
    cairo_region_t* region =
        cairo_region_create_rectangles(rects.data(), static_cast<int>(rects.size()));
    gdk_window_shape_combine_region(gdk, region, 0, 0);
    // The first cut only takes parts of the window away: nothing is exposed.
    cairo_region_t* uncovered = nullptr;
    if (w->cut_region) {
        uncovered = cairo_region_copy(region);
        cairo_region_subtract(uncovered, w->cut_region);
    }
    forget_cut(w);
    w->cut_region = region;
    w->uncovered = uncovered;
    return true;
}

void settle_shape(WebWindow* w) {
    w->shape_pending = false;
    if (w->shape_retry) {
        g_source_remove(w->shape_retry);
        w->shape_retry = 0;
    }
    if (w->shape_deadline) {
        g_source_remove(w->shape_deadline);
        w->shape_deadline = 0;
    }
}

// The page sends a painting's shape from the task that paints it, so the shape arrives just
// before the view's update that shows the painting. Cut at once, the window would show the new
// outline around the old picture; cut while the update is drawn, the paint would be clipped to the
// old outline, and the parts of the new one would show what the window held there before (earlier
// pictures) until the X server's exposure is repainted. So the cut waits for the frame that paints
// the view, and is made after its layout, before its paint: the paint then covers the new outline.
gboolean on_shape_retry(gpointer data) {
    auto* w = static_cast<WebWindow*>(data);
    w->shape_retry = 0;
    if (GdkWindow* gdk = w->shape_pending ? gtk_widget_get_window(w->window) : nullptr) {
        gdk_frame_clock_request_phase(gdk_window_get_frame_clock(gdk),
                                      GDK_FRAME_CLOCK_PHASE_LAYOUT);
    }
    return G_SOURCE_REMOVE;
}

void on_frame_layout(GdkFrameClock*, gpointer data) {
    auto* w = static_cast<WebWindow*>(data);
    if (!w->shape_pending) {
        return;
    }
    GdkWindow* view = gtk_widget_get_window(GTK_WIDGET(w->view));
    cairo_region_t* area = view ? gdk_window_get_update_area(view) : nullptr;
    // A frame may paint no more than what the last cut uncovered (the X server's exposure of it):
    // the painting has not arrived yet. The next frame looks again (a frame runs this phase only
    // when asked to).
    bool exposure_only = false;
    if (area && w->uncovered) {
        cairo_region_t* rest = cairo_region_copy(area);
        cairo_region_subtract(rest, w->uncovered);
        exposure_only = cairo_region_is_empty(rest);
        cairo_region_destroy(rest);
    }
    if (!area || exposure_only) {
        if (area) {
            gdk_window_invalidate_region(view, area, TRUE);
            cairo_region_destroy(area);
            // That exposure comes once.
            cairo_region_destroy(w->uncovered);
            w->uncovered = nullptr;
        }
        // Asked from within the phase, GDK would run it again at once (and warn).
        if (!w->shape_retry) {
            w->shape_retry = g_idle_add(on_shape_retry, w);
        }
        return;
    }
    settle_shape(w);
    apply_shape(w);
    // Taking the area took it from the paint, and it held only what changed inside the old
    // outline: the paint covers that and all the new outline adds (what changed there is unknown).
    // Without an old outline, the whole view.
    if (w->uncovered) {
        cairo_region_union(area, w->uncovered);
        gdk_window_invalidate_region(view, area, TRUE);
    } else {
        gdk_window_invalidate_rect(view, nullptr, TRUE);
    }
    cairo_region_destroy(area);
}

// A painting whose pixels did not change brings no paint; its shape is cut after this long.
constexpr guint kShapeDeadlineMs = 100;

gboolean on_shape_deadline(gpointer data) {
    auto* w = static_cast<WebWindow*>(data);
    w->shape_deadline = 0;
    settle_shape(w);
    apply_shape(w);
    return G_SOURCE_REMOVE;
}

void on_composited_changed(GdkScreen* screen, gpointer data) {
    auto* w = static_cast<WebWindow*>(data);
    settle_shape(w);
    apply_shape(w);
    // The page stops sending shapes, or telling of its paintings, while they are not needed.
    w->owner->hub.emit_to(
        w->label, gdk_screen_is_composited(screen) ? "window-renew-wanted" : "window-shape-wanted",
        "null");
}

void on_realize(GtkWidget*, gpointer data) {
    auto* w = static_cast<WebWindow*>(data);
    apply_input_shape(w);
    apply_shape(w);
    if (w->transparent) {
        g_signal_connect_after(gdk_window_get_frame_clock(gtk_widget_get_window(w->window)),
                               "layout", G_CALLBACK(on_frame_layout), w);
    }
}

void on_unrealize(GtkWidget*, gpointer data) {
    auto* w = static_cast<WebWindow*>(data);
    settle_shape(w);
    if (GdkWindow* gdk = gtk_widget_get_window(w->window)) {
        g_signal_handlers_disconnect_by_data(gdk_window_get_frame_clock(gdk), w);
    }
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* w = static_cast<WebWindow*>(data);
    Application::Impl* impl = w->owner;
    impl->hub.forget_window(w->label);
    if (impl->page_calls) {
        impl->page_calls->forget_page(w->label);
    }
    settle_shape(w);
    // Nothing may reach `w` once it leaves the table; it is freed on a later turn of the loop,
    // after GTK has finished destroying its widgets.
    g_signal_handlers_disconnect_by_data(w->window, w);
    g_signal_handlers_disconnect_by_data(w->view, w);
    g_signal_handlers_disconnect_by_data(w->content, w);
    g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(w->window), w);
    auto node = impl->windows_by_label.extract(w->label);
    WebWindow* raw = node.mapped().release();
    g_idle_add(
        [](gpointer p) -> gboolean {
            auto* dead = static_cast<WebWindow*>(p);
            forget_cut(dead);
            g_object_unref(dead->content);
            delete dead;
            return G_SOURCE_REMOVE;
        },
        raw);
}

std::string bridge_script(const std::string& label, const std::string& token) {
    return "window.__PONDRIK__=Object.assign(window.__PONDRIK__||{},{label:" +
           nlohmann::json(label).dump() + ",token:" + nlohmann::json(token).dump() + "});";
}

}  // namespace

// ---- GtkWindows --------------------------------------------------------------------------------

std::vector<std::string> GtkWindows::labels() {
    return MainThread::call([this] {
        std::vector<std::string> out;
        for (const auto& [label, w] : impl_.windows_by_label) {
            out.push_back(label);
        }
        return out;
    });
}

ErrorText GtkWindows::create(const WindowOptions& o) {
    return MainThread::call([this, &o]() -> ErrorText {
        if (impl_.find(o.label)) {
            return "a window labelled " + o.label + " already exists";
        }
        auto owned = std::make_unique<WebWindow>();
        WebWindow* w = owned.get();
        w->owner = &impl_;
        w->label = o.label;
        w->transparent = o.transparent;
        w->unheard_close_event = o.unheard_close_event;

        GtkWindow* win = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        w->window = GTK_WIDGET(win);
        gtk_window_set_title(win, o.title.c_str());
        gtk_window_set_role(win, o.label.c_str());
        if (o.transparent) {
            GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(w->window));
            if (visual) {
                gtk_widget_set_visual(w->window, visual);
            }
            gtk_widget_set_app_paintable(w->window, TRUE);
        }
        gtk_window_set_decorated(win, o.decorations);
        gtk_window_set_resizable(win, o.resizable);
        gtk_window_set_keep_above(win, o.always_on_top);
        if (o.visible_on_all_workspaces) {
            gtk_window_stick(win);
        }
        gtk_window_set_skip_taskbar_hint(win, o.skip_taskbar);
        gtk_window_set_skip_pager_hint(win, o.skip_taskbar);
        gtk_window_set_focus_on_map(win, o.focus);
        int width = static_cast<int>(std::lround(o.width));
        int height = static_cast<int>(std::lround(o.height));
        gtk_window_set_default_size(win, width, height);
        if (o.min_width || o.min_height) {
            GdkGeometry geometry{};
            geometry.min_width = static_cast<int>(o.min_width.value_or(1));
            geometry.min_height = static_cast<int>(o.min_height.value_or(1));
            gtk_window_set_geometry_hints(win, nullptr, &geometry, GDK_HINT_MIN_SIZE);
        }
        if (o.center) {
            gtk_window_set_position(win, GTK_WIN_POS_CENTER);
        } else if (o.x && o.y) {
            gtk_window_move(win, static_cast<int>(std::lround(*o.x)),
                            static_cast<int>(std::lround(*o.y)));
        }

        g_signal_connect(win, "focus-in-event", G_CALLBACK(on_focus_change), w);
        g_signal_connect(win, "focus-out-event", G_CALLBACK(on_focus_change), w);
        g_signal_connect(win, "realize", G_CALLBACK(on_realize), w);
        g_signal_connect(win, "unrealize", G_CALLBACK(on_unrealize), w);
        g_signal_connect(win, "delete-event", G_CALLBACK(on_delete_event), w);
        g_signal_connect(win, "destroy", G_CALLBACK(on_destroy), w);
        impl_.menus.attach_accelerators(win);
        gtk_application_add_window(impl_.gtk_app, win);
        impl_.windows_by_label.emplace(o.label, std::move(owned));

        w->content = webkit_user_content_manager_new();
        w->call_token = new_call_token();
        WebKitUserScript* script = webkit_user_script_new(
            bridge_script(o.label, w->call_token).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(w->content, script);
        webkit_user_script_unref(script);
        webkit_user_content_manager_register_script_message_handler_with_reply(
            w->content, kHandlerName, nullptr);
        g_signal_connect(w->content, "script-message-with-reply-received::pondrik",
                         G_CALLBACK(on_script_message), w);

        w->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                               impl_.ensure_web_context(), "user-content-manager",
                                               w->content, nullptr));
        WebKitSettings* settings = webkit_web_view_get_settings(w->view);
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        // Small windows with a canvas and short clips: software drawing costs little time and
        // saves about 40 MB per web process (no GL buffers or compositor threads).
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        webkit_settings_set_enable_write_console_messages_to_stdout(
            settings, g_getenv("PONDRIK_PAGE_CONSOLE") != nullptr);
        if (o.transparent) {
            GdkRGBA clear{0, 0, 0, 0};
            webkit_web_view_set_background_color(w->view, &clear);
        }
        if (!o.resizable) {
            gtk_widget_set_size_request(GTK_WIDGET(w->view), width, height);
        }
        g_signal_connect(w->view, "decide-policy", G_CALLBACK(on_decide_policy), w);
        g_signal_connect(w->view, "load-changed", G_CALLBACK(on_load_changed), w);
        g_signal_connect(w->view, "context-menu", G_CALLBACK(on_context_menu), w);
        if (o.transparent) {
            g_signal_connect(gtk_widget_get_screen(w->window), "composited-changed",
                             G_CALLBACK(on_composited_changed), w);
        }
        if (o.transparent) {
            // The view's height changes by a row at times (see renew_picture): a fixed layout
            // gives it the size it asks for, and the window keeps its own.
            GtkWidget* layout = gtk_fixed_new();
            gtk_fixed_put(GTK_FIXED(layout), GTK_WIDGET(w->view), 0, 0);
            gtk_widget_set_size_request(GTK_WIDGET(w->view), width, height);
            gtk_widget_set_size_request(w->window, width, height);
            gtk_container_add(GTK_CONTAINER(win), layout);
            gtk_widget_show(layout);
        } else {
            gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(w->view));
        }

        // The page starts loading before the window is shown: starting WebKit's processes takes
        // longest, and showing the window would hold it back. The window manager maps the window
        // while those processes start and start-up's setup keeps the main loop busy.
        webkit_web_view_load_uri(w->view, page_uri(o.url).c_str());
        if (o.visible) {
            gtk_widget_show_all(w->window);
            if (o.focus) {
                present_in_front(win);
            }
            gdk_display_flush(gtk_widget_get_display(w->window));
            if (!gtk_window_get_focus(win)) {
                gtk_widget_grab_focus(GTK_WIDGET(w->view));
            }
        } else {
            gtk_widget_realize(w->window);
        }
        return std::nullopt;
    });
}

namespace {

template <class F>
ErrorText with_window(Application::Impl& impl, const std::string& label, F&& f) {
    return MainThread::call([&]() -> ErrorText {
        WebWindow* w = impl.find(label);
        if (!w) {
            return window_not_found_error(label);
        }
        f(w);
        return std::nullopt;
    });
}

}  // namespace

namespace {

// Shows a window again where it was hidden. The place is asked for before the window is mapped,
// so that it appears there, and once more after, for a window manager that placed it anyway.
void show_in_place(WebWindow* w) {
    GtkWindow* win = GTK_WINDOW(w->window);
    const auto place = std::exchange(w->hidden_at, std::nullopt);
    if (place) {
        gtk_window_move(win, place->first, place->second);
    }
    gtk_widget_show_all(w->window);
    if (place) {
        gtk_window_move(win, place->first, place->second);
    }
}

}  // namespace

ErrorText GtkWindows::show(const std::string& label) {
    return with_window(impl_, label, [](WebWindow* w) {
        gtk_window_set_focus_on_map(GTK_WINDOW(w->window), FALSE);
        show_in_place(w);
    });
}

ErrorText GtkWindows::hide(const std::string& label) {
    return with_window(impl_, label, [](WebWindow* w) {
        if (gtk_widget_get_visible(w->window)) {
            int x = 0, y = 0;
            gtk_window_get_position(GTK_WINDOW(w->window), &x, &y);
            w->hidden_at = std::make_pair(x, y);
        }
        gtk_widget_hide(w->window);
    });
}

ErrorText GtkWindows::focus(const std::string& label) {
    return with_window(impl_, label, [](WebWindow* w) {
        show_in_place(w);
        present_in_front(GTK_WINDOW(w->window));
        gtk_widget_grab_focus(GTK_WIDGET(w->view));
    });
}

ErrorText GtkWindows::close(const std::string& label) {
    return with_window(impl_, label, [](WebWindow* w) {
        w->close_requested_by_page = true;
        gtk_window_close(GTK_WINDOW(w->window));
    });
}

ErrorText GtkWindows::destroy(const std::string& label) {
    return with_window(impl_, label, [](WebWindow* w) { gtk_widget_destroy(w->window); });
}

std::optional<PhysicalPosition> GtkWindows::outer_position(const std::string& label) {
    return MainThread::call([&]() -> std::optional<PhysicalPosition> {
        WebWindow* w = impl_.find(label);
        if (!w) {
            return std::nullopt;
        }
        int x = 0, y = 0;
        gtk_window_get_position(GTK_WINDOW(w->window), &x, &y);
        int scale = gtk_widget_get_scale_factor(w->window);
        return PhysicalPosition{x * scale, y * scale};
    });
}

ErrorText GtkWindows::set_position(const std::string& label, double x, double y) {
    return with_window(impl_, label, [x, y](WebWindow* w) {
        gtk_window_move(GTK_WINDOW(w->window), static_cast<int>(std::lround(x)),
                        static_cast<int>(std::lround(y)));
    });
}

ErrorText GtkWindows::set_ignore_cursor_events(const std::string& label, bool ignore) {
    return with_window(impl_, label, [ignore](WebWindow* w) {
        w->ignore_cursor = ignore;
        apply_input_shape(w);
    });
}

Result<bool> GtkWindows::set_shape(const std::string& label, const std::vector<ShapeRect>& rects) {
    return MainThread::call([&]() -> Result<bool> {
        WebWindow* w = impl_.find(label);
        if (!w) {
            return Error{window_not_found_error(label)};
        }
        w->shape = rects;
        GdkWindow* gdk = gtk_widget_get_window(w->window);
        if (!gdk || gdk_screen_is_composited(gtk_widget_get_screen(w->window)) ||
            !gtk_widget_is_drawable(GTK_WIDGET(w->view))) {
            settle_shape(w);
            return apply_shape(w);
        }
        // Cut with the painting it belongs to (see on_frame_layout).
        w->shape_pending = true;
        gdk_frame_clock_request_phase(gdk_window_get_frame_clock(gdk),
                                      GDK_FRAME_CLOCK_PHASE_LAYOUT);
        if (!w->shape_deadline) {
            w->shape_deadline = g_timeout_add(kShapeDeadlineMs, on_shape_deadline, w);
        }
        return true;
    });
}

// WebKitGTK's software drawing keeps the page's picture and blends each update into it, so that a
// transparent pixel of the update leaves the old one in place: on a composited screen the pet
// would leave trails. A view of a new size is drawn whole into a new, clear picture before it is
// shown again, so after each painting the view's height alternates by the window's bottom row,
// which the pet never reaches (it lies below the screen's edge at the default place). The page's
// word comes before the update of its painting, and the view takes its new size at once: the
// update then waits for the new picture, and the blend is never shown.
Result<bool> GtkWindows::renew_picture(const std::string& label) {
    return MainThread::call([&]() -> Result<bool> {
        WebWindow* w = impl_.find(label);
        if (!w) {
            return Error{window_not_found_error(label)};
        }
        if (!w->transparent || !gdk_screen_is_composited(gtk_widget_get_screen(w->window))) {
            return false;
        }
        w->short_view = !w->short_view;
        int width = 0, height = 0;
        gtk_widget_get_size_request(w->window, &width, &height);
        height = w->short_view ? height - 1 : height;
        gtk_widget_set_size_request(GTK_WIDGET(w->view), width, height);
        GtkAllocation allocation;
        gtk_widget_get_allocation(GTK_WIDGET(w->view), &allocation);
        allocation.height = height;
        gtk_widget_size_allocate(GTK_WIDGET(w->view), &allocation);
        return true;
    });
}

ErrorText GtkWindows::start_dragging(const std::string& label) {
    return with_window(impl_, label, [](WebWindow* w) {
        GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w->window));
        GdkDevice* pointer = gdk_seat_get_pointer(seat);
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        // The page holds the pointer grab from its mousedown; the window manager takes it over.
        gdk_seat_ungrab(seat);
        gtk_window_begin_move_drag(GTK_WINDOW(w->window), 1, x, y, GDK_CURRENT_TIME);
    });
}

std::optional<MonitorInfo> GtkWindows::current_monitor(const std::string& label) {
    return MainThread::call([&]() -> std::optional<MonitorInfo> {
        WebWindow* w = impl_.find(label);
        GdkWindow* gdk = w ? gtk_widget_get_window(w->window) : nullptr;
        if (!gdk) {
            return std::nullopt;
        }
        GdkMonitor* monitor =
            gdk_display_get_monitor_at_window(gtk_widget_get_display(w->window), gdk);
        if (!monitor) {
            return std::nullopt;
        }
        GdkRectangle r, work;
        gdk_monitor_get_geometry(monitor, &r);
        gdk_monitor_get_workarea(monitor, &work);
        int scale = gdk_monitor_get_scale_factor(monitor);
        auto physical = [scale](const GdkRectangle& g) {
            return PhysicalRect{g.x * scale, g.y * scale, static_cast<unsigned>(g.width * scale),
                                static_cast<unsigned>(g.height * scale)};
        };
        PhysicalRect frame = physical(r);
        return MonitorInfo{frame.x,      frame.y,       frame.width,
                           frame.height, double(scale), physical(work)};
    });
}

std::optional<double> GtkWindows::scale_factor(const std::string& label) {
    return MainThread::call([&]() -> std::optional<double> {
        WebWindow* w = impl_.find(label);
        if (!w) {
            return std::nullopt;
        }
        return static_cast<double>(gtk_widget_get_scale_factor(w->window));
    });
}

ErrorText GtkWindows::float_above_all(const std::string& label) {
    return with_window(impl_, label, [](WebWindow* w) {
        GtkWindow* win = GTK_WINDOW(w->window);
        gtk_window_set_keep_above(win, TRUE);
        gtk_window_stick(win);
        gtk_window_set_skip_taskbar_hint(win, TRUE);
        gtk_window_set_skip_pager_hint(win, TRUE);
    });
}

}  // namespace pondrik

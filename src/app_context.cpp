#include "app_context.h"

#include "data_dir.h"

// Build settings; a release build passes its own with -D.
#ifndef PONDRIK_UPDATE_ENDPOINT
#define PONDRIK_UPDATE_ENDPOINT \
    "https://updates.pondrik.invalid/storage/v1/object/public/updates/latest.json"
#endif
#ifndef PONDRIK_UPDATER_PUBKEY
#define PONDRIK_UPDATER_PUBKEY ""
#endif
// No website or support address unless the build names one: nothing may show or open a
// made-up host.
#ifndef PONDRIK_WEBSITE_URL
#define PONDRIK_WEBSITE_URL ""
#endif
#ifndef PONDRIK_SUPPORT_EMAIL
#define PONDRIK_SUPPORT_EMAIL ""
#endif

namespace pondrik {

namespace {

WindowOptions main_window(const std::string& title) {
    WindowOptions w;
    w.label = "main";
    w.url = "index.html";
    w.title = title;
    w.width = 300;
    w.height = 300;
    w.transparent = true;
    w.decorations = false;
    w.resizable = false;
    w.always_on_top = true;
    w.visible_on_all_workspaces = true;
    w.skip_taskbar = true;
    w.shadow = false;
    // The pet stays beside the user's work: it never takes the focus from it.
    w.focus = false;
    return w;
}

void grant_plugin(CapabilityGrant& grant, const std::string& plugin,
                  std::initializer_list<const char*> commands) {
    for (const char* c : commands) {
        grant.commands.insert("plugin:" + plugin + "|" + c);
    }
}

CapabilityGrant pages_grant() {
    CapabilityGrant g;
    g.windows = {"main",          "ui-admin",  "ui-classify",    "ui-intent",
                 "ui-onboarding", "ui-picker", "ui-preferences", "ui-settings"};
    grant_plugin(g, "app",
                 {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
                  "version", "framework_version"});
    grant_plugin(g, "dialog", {"message", "open", "save"});
    grant_plugin(g, "event", {"emit", "emit_to", "listen", "unlisten"});
    grant_plugin(g, "image", {"from_bytes", "from_path", "new", "rgba", "size"});
    grant_plugin(g, "menu",
                 {"append",
                  "create_default",
                  "get",
                  "insert",
                  "is_checked",
                  "is_enabled",
                  "items",
                  "new",
                  "popup",
                  "prepend",
                  "remove",
                  "remove_at",
                  "set_accelerator",
                  "set_as_app_menu",
                  "set_as_help_menu_for_nsapp",
                  "set_as_window_menu",
                  "set_as_windows_menu_for_nsapp",
                  "set_checked",
                  "set_enabled",
                  "set_icon",
                  "set_text",
                  "text"});
    grant_plugin(g, "opener", {"open_url", "reveal_item_in_dir"});
    grant_plugin(g, "path",
                 {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                  "resolve_directory"});
    grant_plugin(g, "process", {"exit", "restart"});
    grant_plugin(g, "resources", {"close"});
    grant_plugin(g, "tray",
                 {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                  "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title",
                  "set_tooltip", "set_visible"});
    // The update check is granted; downloading and installing an update stays with the program's
    // own menus, never a page.
    grant_plugin(g, "updater", {"check"});
    grant_plugin(g, "webview",
                 {"create_webview_window", "get_all_webviews", "internal_toggle_devtools",
                  "webview_position", "webview_size"});
    grant_plugin(g, "window",
                 {"available_monitors",
                  "center",
                  "close",
                  "current_monitor",
                  "cursor_position",
                  "destroy",
                  "get_all_windows",
                  "hide",
                  "inner_position",
                  "inner_size",
                  "internal_toggle_maximize",
                  "is_always_on_top",
                  "is_closable",
                  "is_decorated",
                  "is_enabled",
                  "is_focused",
                  "is_fullscreen",
                  "is_maximizable",
                  "is_maximized",
                  "is_minimizable",
                  "is_minimized",
                  "is_resizable",
                  "is_visible",
                  "monitor_from_point",
                  "outer_position",
                  "outer_size",
                  "primary_monitor",
                  "renew_picture",
                  "scale_factor",
                  "set_always_on_top",
                  "set_decorations",
                  "set_focus",
                  "set_ignore_cursor_events",
                  "set_position",
                  "set_resizable",
                  "set_shape",
                  "set_size",
                  "show",
                  "start_dragging",
                  "theme",
                  "title"});
    return g;
}

}  // namespace

AppContext build_app_context() {
    AppContext c;
    c.identity = AppIdentity{"Pondrik", "0.1.70",  0,           1,
                             70,        kBundleId, "Brightfen", "Kawaii alligator desktop pet",
                             "pondrik"};
    c.windows.push_back(main_window(c.identity.product_name));
    c.grant = pages_grant();
    c.updater.endpoints = {PONDRIK_UPDATE_ENDPOINT};
    c.updater.pubkey = PONDRIK_UPDATER_PUBKEY;
    c.website_url = PONDRIK_WEBSITE_URL;
    c.support_email = PONDRIK_SUPPORT_EMAIL;
    c.default_icon_rgba = default_window_icon();
    return c;
}

std::vector<unsigned char> default_window_icon() {
    constexpr int n = kDefaultIconSize;
    std::vector<unsigned char> rgba(n * n * 4, 0);
    auto inside = [](double x, double y, double cx, double cy, double r) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            double px = x + 0.5, py = y + 0.5;
            unsigned char* p = &rgba[(y * n + x) * 4];
            if (!inside(px, py, 16, 16, 15)) {
                continue;
            }
            bool eye = inside(px, py, 11, 13, 3) || inside(px, py, 21, 13, 3);
            bool pupil = inside(px, py, 11.5, 13.5, 1.5) || inside(px, py, 21.5, 13.5, 1.5);
            unsigned char r = 0x4c, g = 0xaf, b = 0x50;  // the alligator's green
            if (pupil) {
                r = g = b = 0x10;
            } else if (eye) {
                r = g = b = 0xff;
            }
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 0xff;
        }
    }
    return rgba;
}

// Resource-folder files have one address form here, "asset:", so no second (https) origin is
// listed. "connect-src" carries "asset:" too: the share card fetches the pet's picture to embed
// it in the exported image.
std::string content_security_policy(const std::vector<std::string>& script_hashes) {
    std::string script_src = "script-src 'self'";
    for (const auto& h : script_hashes) {
        script_src += " '" + h + "'";
    }
    return "default-src 'self'; connect-src 'self' ws: wss: asset:; " + script_src +
           "; style-src 'self' 'unsafe-inline'; img-src 'self' asset: blob:; media-src 'self' "
           "asset: blob:";
}

}  // namespace pondrik

// Opens the test pages in the real framework and reports what happens, one line per finding on
// standard output, for e2e.sh. Usage: platform_harness RESOURCE_DIR WEBVIEW_DATA_DIR [--idle]
// With --idle only the pet window opens and its page does nothing (memory benchmark).
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>

#include "platform/application.h"
#include "platform/application_impl.h"

const pondrik::EmbeddedAssets& platform_test_pages();

namespace {

using nlohmann::json;
using namespace pondrik;

std::mutex out_mutex;

void say(const std::string& line) {
    std::lock_guard lock(out_mutex);
    std::cout << line << std::endl;
}

const char* kForeignPage = R"(<!doctype html><html><head><title>foreign</title><script>
(async () => {
  const results = [];
  for (const cmd of ["echo", "plugin:event|listen"]) {
    try {
      await window.webkit.messageHandlers.pondrik.postMessage({cmd, args: {event: "x"}});
      results.push(cmd + "=answered");
    } catch (e) {
      results.push(cmd + "=" + (e && e.message ? e.message : e));
    }
  }
  document.title = "FOREIGN " + results.join(" | ");
})();
</script></head><body></body></html>)";

void serve_foreign(WebKitURISchemeRequest* request, gpointer) {
    GBytes* body = g_bytes_new_static(kForeignPage, std::strlen(kForeignPage));
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(body)),
                                     "text/html");
    g_object_unref(stream);
    g_bytes_unref(body);
}

void on_title(GObject* view, GParamSpec*, gpointer) {
    const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
    if (title && std::string(title).starts_with("FOREIGN")) {
        say(std::string("TITLE ") + title);
    }
}

std::vector<unsigned char> tiny_png() {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 22, 22);
    gdk_pixbuf_fill(pixbuf, 0x000000ff);
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
    std::vector<unsigned char> png(buffer, buffer + size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return png;
}

}  // namespace

int main(int argc, char** argv) {
    bool idle = argc == 4 && std::string(argv[3]) == "--idle";
    if (argc != 3 && !idle) {
        std::cerr << "usage: platform_harness RESOURCE_DIR WEBVIEW_DATA_DIR [--idle]\n";
        return 2;
    }
    ApplicationOptions options;
    options.context = build_app_context();
    // The test's second window and the foreign page's window need granted labels.
    options.context.grant.windows.insert("ui-second");
    if (idle) {
        options.context.windows[0].url = "index.html?role=idle";
    }
    options.pages = &platform_test_pages();
    options.resource_dir = argv[1];
    options.webview_data_dir = argv[2];
    Application app(std::move(options));
    webkit_web_context_register_uri_scheme(app.internals().ensure_web_context(), "foreign",
                                           serve_foreign, nullptr, nullptr);

    app.set_command_handler([&app](Invocation& call) {
        json args = json::parse(call.args_json, nullptr, false);
        const std::string& cmd = call.command;
        if (cmd == "report") {
            say("REPORT " + call.window_label + " " + args.value("what", "") + " " +
                args["detail"].dump());
        } else if (cmd == "echo") {
            call.responder->resolve(args.dump());
            return true;
        } else if (cmd == "fail") {
            call.responder->reject(args.value("text", ""));
            return true;
        } else if (cmd == "emit_from_thread") {
            std::string event = args.value("event", "");
            std::string payload = args["payload"].dump();
            std::string to = args.value("to", "");
            std::thread([&app, event, payload, to] {
                if (to.empty()) {
                    app.events().emit(event, payload);
                } else {
                    app.events().emit_to(to, event, payload);
                }
            }).detach();
        } else if (cmd == "open_foreign") {
            auto& impl = app.internals();
            WindowOptions o;
            o.label = "ui-preferences";  // a granted label: only the origin is wrong
            o.title = "Foreign";
            o.width = 200;
            o.height = 100;
            app.windows().create(o);
            WebWindow* w = impl.find("ui-preferences");
            w->allow_foreign_pages = true;
            g_signal_connect(w->view, "notify::title", G_CALLBACK(on_title), nullptr);
            webkit_web_view_load_uri(w->view, "foreign://elsewhere/page.html");
        } else {
            return false;
        }
        call.responder->resolve("null");
        return true;
    });
    app.set_setup([](Application& app) -> ErrorText {
        say("SETUP");
        app.menus().add_menu_event_handler([](const std::string& id) { say("MENU " + id); });
        auto error = app.menus().set_app_menu({
            MenuEntry::item("first", "First Item", "Cmd+Shift+F"),
            MenuEntry::separator(),
            MenuEntry::submenu("More", {MenuEntry::item("nested", "Nested")}),
            MenuEntry::predefined(MenuEntry::Kind::about),
        });
        if (error) {
            return error;
        }
        auto bad = app.menus().create_tray({"Harness", {'n', 'o', 't', 'p', 'n', 'g'}, true, {}});
        say("TRAY-BAD " + bad.value_or("accepted"));
        auto tray = app.menus().create_tray(
            {"Harness", tiny_png(), true, {MenuEntry::item("tray_show", "Show")}});
        say("TRAY " + tray.value_or("ok"));
        return std::nullopt;
    });
    // Test drivers write commands on standard input: "dialog", "navigate", "quit".
    std::thread([&app] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line == "dialog") {
                // Asked from this background thread, shown by the main loop.
                bool ok = app.dialogs().show_blocking(MessageDialog::two_buttons(
                    "Harness Question", "Go on?", DialogKind::warning, "Go", "Keep"));
                say(std::string("DIALOG ") + (ok ? "ok" : "cancel"));
            } else if (line == "navigate") {
                app.events().emit_to("main", "navigate-away", "null");
            } else if (line == "quit") {
                app.process().exit(0);
            }
        }
    }).detach();
    return app.run();
}

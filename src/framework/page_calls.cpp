#include "framework/page_calls.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <exception>
#include <functional>
#include <map>

#include "framework/page_addresses.h"

namespace pondrik {

using nlohmann::json;

namespace {

// A framework call could not be read: names the command and what was wrong.
struct BadArgs {
    std::string text;
};

std::string str_arg(const json& args, const char* key) {
    auto it = args.find(key);
    if (it == args.end() || !it->is_string()) {
        throw BadArgs{std::string("missing or invalid string `") + key + "`"};
    }
    return it->get<std::string>();
}

double num_arg(const json& args, const char* key) {
    auto it = args.find(key);
    if (it == args.end() || !it->is_number()) {
        throw BadArgs{std::string("missing or invalid number `") + key + "`"};
    }
    return it->get<double>();
}

template <class T>
std::optional<T> opt_arg(const json& args, const char* key) {
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) {
        return std::nullopt;
    }
    try {
        return it->get<T>();
    } catch (const json::exception&) {
        throw BadArgs{std::string("invalid `") + key + "`"};
    }
}

std::string payload_arg(const json& args) {
    auto it = args.find("payload");
    return it == args.end() ? "null" : it->dump();
}

bool valid_label(const std::string& label) {
    if (label.empty() || label.size() > 64) {
        return false;
    }
    for (unsigned char c : label) {
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '/' && c != ':') {
            return false;
        }
    }
    return true;
}

WindowOptions window_options(const std::string& label, const json& o) {
    if (!o.is_object()) {
        throw BadArgs{"`options` must be an object"};
    }
    WindowOptions w;
    w.label = label;
    w.url = opt_arg<std::string>(o, "url").value_or("index.html");
    w.title = opt_arg<std::string>(o, "title").value_or("");
    w.width = opt_arg<double>(o, "width").value_or(w.width);
    w.height = opt_arg<double>(o, "height").value_or(w.height);
    w.min_width = opt_arg<double>(o, "minWidth");
    w.min_height = opt_arg<double>(o, "minHeight");
    w.x = opt_arg<double>(o, "x");
    w.y = opt_arg<double>(o, "y");
    w.center = opt_arg<bool>(o, "center").value_or(w.center);
    w.decorations = opt_arg<bool>(o, "decorations").value_or(w.decorations);
    w.transparent = opt_arg<bool>(o, "transparent").value_or(w.transparent);
    w.always_on_top = opt_arg<bool>(o, "alwaysOnTop").value_or(w.always_on_top);
    w.visible_on_all_workspaces =
        opt_arg<bool>(o, "visibleOnAllWorkspaces").value_or(w.visible_on_all_workspaces);
    w.skip_taskbar = opt_arg<bool>(o, "skipTaskbar").value_or(w.skip_taskbar);
    w.resizable = opt_arg<bool>(o, "resizable").value_or(w.resizable);
    w.focus = opt_arg<bool>(o, "focus").value_or(w.focus);
    w.visible = opt_arg<bool>(o, "visible").value_or(w.visible);
    w.shadow = opt_arg<bool>(o, "shadow").value_or(w.shadow);
    w.unheard_close_event = opt_arg<std::string>(o, "unheardCloseEvent").value_or("");
    if (!(w.width > 0 && w.height > 0 && w.width < 100000 && w.height < 100000)) {
        throw BadArgs{"window size out of range"};
    }
    return w;
}

DialogKind dialog_kind(const std::string& kind) {
    if (kind == "warning") {
        return DialogKind::warning;
    }
    if (kind == "error") {
        return DialogKind::error;
    }
    return DialogKind::info;
}

// A window's shape: `rects`, one flat list of x, y, width and height of each rectangle in turn
// (the cheapest form to pass), inside a window of at most kMaxShapeSide pixels a side, each at
// least one pixel, at most kMaxShapeRects of them: the time a cut holds the main thread grows with
// their number (twenty thousand took more than 0.4 s), a pet's painting needs two to five hundred,
// and the kept shapes of a window stay within a few megabytes.
constexpr int kMaxShapeSide = 16384;
constexpr std::size_t kMaxShapeRects = 1024;
// A painting's parts: its picture and what is drawn over it.
constexpr std::size_t kMaxShapeParts = 8;

std::vector<ShapeRect> shape_rects_arg(const json& a) {
    auto it = a.find("rects");
    if (it == a.end() || !it->is_array() || it->size() % 4 != 0 ||
        it->size() > 4 * kMaxShapeRects) {
        throw BadArgs{"`rects` must be a list of at most " + std::to_string(kMaxShapeRects) +
                      " rectangles, four numbers each"};
    }
    const json& list = *it;
    auto number = [&list](std::size_t i, int low) {
        if (!list[i].is_number_integer() || list[i].get<long long>() < low ||
            list[i].get<long long>() > kMaxShapeSide) {
            throw BadArgs{"a rectangle of `rects` must be x, y, width and height in pixels"};
        }
        return list[i].get<int>();
    };
    std::vector<ShapeRect> rects;
    rects.reserve(list.size() / 4);
    for (std::size_t i = 0; i < list.size(); i += 4) {
        rects.push_back(
            ShapeRect{number(i, 0), number(i + 1, 0), number(i + 2, 1), number(i + 3, 1)});
    }
    return rects;
}

void answer(Invocation& call, const ErrorText& error) {
    if (error) {
        call.responder->reject(*error);
    } else {
        call.responder->resolve("null");
    }
}

void answer(Invocation& call, const Result<bool>& result) {
    if (!result) {
        call.responder->reject(result.error());
    } else {
        call.responder->resolve(json(*result).dump());
    }
}

// A shape comes as `rects`, or as `parts` whose union it is: a clip's pictures come round again and
// again under overlays that change on their own time, so each part is given once with its `rects`
// and kept under its `id`, and later named by its `id` alone. A part without an `id` is not kept.
void serve_shape(FrameworkServices& s, Invocation& call, const json& a) {
    auto label = str_arg(a, "label");
    if (!a.contains("parts")) {
        auto rects = shape_rects_arg(a);
        answer(call, s.windows.set_shape(label, rects));
        return;
    }
    const json& parts = a["parts"];
    if (!parts.is_array() || parts.size() > kMaxShapeParts) {
        throw BadArgs{"`parts` must be a list of at most " + std::to_string(kMaxShapeParts) +
                      " shapes"};
    }
    std::vector<std::pair<long long, std::vector<ShapeRect>>> given;
    std::vector<ShapeRect> shape;
    for (const json& part : parts) {
        if (!part.is_object()) {
            throw BadArgs{"a part of `parts` must be an object"};
        }
        std::optional<long long> id;
        if (auto it = part.find("id"); it != part.end() && !it->is_null()) {
            if (!it->is_number_integer()) {
                throw BadArgs{"`id` must be a whole number"};
            }
            id = it->get<long long>();
        }
        const std::vector<ShapeRect>* rects = nullptr;
        std::vector<ShapeRect> sent;
        if (part.contains("rects")) {
            sent = shape_rects_arg(part);
            rects = &sent;
        } else if (!id) {
            throw BadArgs{"a part needs `rects`, or the `id` of a shape given before"};
        } else if (!(rects = s.shapes.find(label, *id))) {
            call.responder->reject("unknown shape: " + std::to_string(*id));
            return;
        }
        if (shape.size() + rects->size() > kMaxShapeRects) {
            throw BadArgs{"a shape holds at most " + std::to_string(kMaxShapeRects) +
                          " rectangles"};
        }
        shape.insert(shape.end(), rects->begin(), rects->end());
        if (id && rects == &sent) {
            given.emplace_back(*id, std::move(sent));
        }
    }
    auto shaped = s.windows.set_shape(label, shape);
    if (!shaped) {
        call.responder->reject(shaped.error());
        return;
    }
    for (auto& [id, rects] : given) {
        s.shapes.keep(label, id, std::move(rects));
    }
    call.responder->resolve(json(*shaped).dump());
}

}  // namespace

std::string foreign_page_error() {
    return "calls are answered only for the application's own pages";
}

bool is_own_page_path(const std::string& url) {
    if (url.empty() || url.starts_with("//") || url.find('\\') != std::string::npos) {
        return false;
    }
    // A scheme ("https:", "file:", "javascript:") is letters, digits, "+", "-", "." before ":".
    auto colon = url.find(':');
    auto delimiter = url.find_first_of("/?#");
    if (colon != std::string::npos && (delimiter == std::string::npos || colon < delimiter)) {
        return false;
    }
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

PageCalls::PageCalls(FrameworkServices services, CommandHandler handler)
    : services_(services), handler_(std::move(handler)) {}

void PageCalls::handle(Invocation& call, const char* page_uri) {
    // Called from the toolkit's signal handler: nothing may escape it, and the page's promise
    // must still settle. A call already answered keeps its answer.
    try {
        handle_checked(call, page_uri);
    } catch (const std::exception& error) {
        call.responder->reject("command " + call.command + " failed: " + error.what());
    } catch (...) {
        call.responder->reject("command " + call.command + " failed");
    }
}

void PageCalls::forget_page(const std::string& label) {
    services_.shapes.forget(label);
}

void PageCalls::handle_checked(Invocation& call, const char* page_uri) {
    if (!is_own_page(page_uri)) {
        call.responder->reject(foreign_page_error());
        return;
    }
    if (is_framework_command(call.command)) {
        if (auto refused = services_.grant.check(call.window_label, call.command)) {
            call.responder->reject(*refused);
            return;
        }
        serve_framework(call);
        return;
    }
    if (!handler_ || !handler_(call)) {
        call.responder->reject(command_not_found_error(call.command));
    }
}

void PageCalls::serve_framework(Invocation& call) {
    auto& s = services_;
    static const std::map<std::string,
                          std::function<void(FrameworkServices&, Invocation&, const json&)>>
        table = {
            {"plugin:event|listen",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 s.events.listen(c.window_label, str_arg(a, "event"));
                 c.responder->resolve("null");
             }},
            {"plugin:event|unlisten",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 s.events.unlisten(c.window_label, str_arg(a, "event"));
                 c.responder->resolve("null");
             }},
            {"plugin:event|emit",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 s.events.emit(str_arg(a, "event"), payload_arg(a));
                 c.responder->resolve("null");
             }},
            {"plugin:event|emit_to",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 s.events.emit_to(str_arg(a, "target"), str_arg(a, "event"), payload_arg(a));
                 c.responder->resolve("null");
             }},
            {"plugin:window|get_all_windows",
             [](FrameworkServices& s, Invocation& c, const json&) {
                 c.responder->resolve(json(s.windows.labels()).dump());
             }},
            {"plugin:window|set_focus",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 answer(c, s.windows.focus(str_arg(a, "label")));
             }},
            {"plugin:window|show",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 answer(c, s.windows.show(str_arg(a, "label")));
             }},
            {"plugin:window|hide",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 answer(c, s.windows.hide(str_arg(a, "label")));
             }},
            {"plugin:window|close",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 answer(c, s.windows.close(str_arg(a, "label")));
             }},
            {"plugin:window|destroy",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 answer(c, s.windows.destroy(str_arg(a, "label")));
             }},
            {"plugin:window|outer_position",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 auto label = str_arg(a, "label");
                 auto pos = s.windows.outer_position(label);
                 if (!pos) {
                     c.responder->reject(window_not_found_error(label));
                     return;
                 }
                 c.responder->resolve(json{{"x", pos->x}, {"y", pos->y}}.dump());
             }},
            {"plugin:window|scale_factor",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 auto label = str_arg(a, "label");
                 auto scale = s.windows.scale_factor(label);
                 if (!scale) {
                     c.responder->reject(window_not_found_error(label));
                     return;
                 }
                 c.responder->resolve(json(*scale).dump());
             }},
            {"plugin:window|set_position",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 answer(c, s.windows.set_position(str_arg(a, "label"), num_arg(a, "x"),
                                                  num_arg(a, "y")));
             }},
            {"plugin:window|set_ignore_cursor_events",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 auto ignore = opt_arg<bool>(a, "ignore");
                 if (!ignore) {
                     throw BadArgs{"missing or invalid boolean `ignore`"};
                 }
                 answer(c, s.windows.set_ignore_cursor_events(str_arg(a, "label"), *ignore));
             }},
            {"plugin:window|set_shape", serve_shape},
            {"plugin:window|renew_picture",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 answer(c, s.windows.renew_picture(str_arg(a, "label")));
             }},
            {"plugin:window|start_dragging",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 answer(c, s.windows.start_dragging(str_arg(a, "label")));
             }},
            {"plugin:webview|create_webview_window",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 auto label = str_arg(a, "label");
                 if (!valid_label(label)) {
                     c.responder->reject("invalid window label: " + label);
                     return;
                 }
                 auto it = a.find("options");
                 auto options = window_options(label, it == a.end() ? json::object() : *it);
                 if (!is_own_page_path(options.url)) {
                     c.responder->reject("a window may only show the application's own pages");
                     return;
                 }
                 answer(c, s.windows.create(options));
             }},
            {"plugin:path|resolve_directory",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 auto directory = opt_arg<std::string>(a, "directory").value_or("resource");
                 if (directory != "resource") {
                     c.responder->reject("unknown base directory: " + directory);
                     return;
                 }
                 auto path = s.resources.join(str_arg(a, "path"));
                 if (!path) {
                     c.responder->reject("path is outside the resource folder");
                     return;
                 }
                 c.responder->resolve(json(path->string()).dump());
             }},
            {"plugin:dialog|message",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 MessageDialog d;
                 d.message = str_arg(a, "message");
                 d.title = opt_arg<std::string>(a, "title").value_or("");
                 d.kind = dialog_kind(opt_arg<std::string>(a, "kind").value_or("info"));
                 d.ok_label = opt_arg<std::string>(a, "okLabel").value_or("");
                 d.cancel_label = opt_arg<std::string>(a, "cancelLabel");
                 auto responder = c.responder;
                 s.dialogs.show_async(d, [responder, d](bool ok) {
                     std::string chosen = ok || !d.cancel_label ? d.ok_text() : d.cancel_text();
                     responder->resolve(json(chosen).dump());
                 });
             }},
            {"plugin:opener|open_url",
             [](FrameworkServices& s, Invocation& c, const json& a) {
                 auto url = str_arg(a, "url");
                 if (!opener_allows(url)) {
                     c.responder->reject("not allowed to open " + url);
                     return;
                 }
                 answer(c, s.opener.open_url(url));
             }},
            {"plugin:process|exit",
             [](FrameworkServices& s, Invocation&, const json& a) {
                 s.process.exit(static_cast<int>(opt_arg<double>(a, "code").value_or(0)));
             }},
            {"plugin:process|restart", [](FrameworkServices& s, Invocation& c,
                                          const json&) { answer(c, s.process.relaunch()); }},
        };

    auto entry = table.find(call.command);
    if (entry == table.end()) {
        call.responder->reject(command_not_found_error(call.command));
        return;
    }
    try {
        json args = json::parse(call.args_json.empty() ? "{}" : call.args_json);
        if (!args.is_object()) {
            throw BadArgs{"arguments must be an object"};
        }
        entry->second(s, call, args);
    } catch (const BadArgs& bad) {
        call.responder->reject("invalid args for " + call.command + ": " + bad.text);
    } catch (const json::exception& e) {
        call.responder->reject("invalid args for " + call.command + ": " + e.what());
    }
}

}  // namespace pondrik

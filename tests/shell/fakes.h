#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app_context.h"
#include "framework/dialog_service.h"
#include "framework/event_sink.h"
#include "framework/managed_state.h"
#include "framework/menu_model.h"
#include "framework/opener.h"
#include "framework/process_control.h"
#include "framework/windows.h"
#include "shell/shell_app.h"

namespace pondrik::testing {

// Windows that exist by label, with what was done to them.
struct FakeWindows : Windows {
    std::set<std::string> open = {"main"};
    std::optional<MonitorInfo> monitor;
    std::vector<std::string> calls;  // "show main", "position main 1020,540", ...

    ErrorText done(std::string call, const std::string& label) {
        calls.push_back(std::move(call) + " " + label);
        return open.count(label) ? std::nullopt : ErrorText(window_not_found_error(label));
    }
    std::vector<std::string> labels() override { return {open.begin(), open.end()}; }
    ErrorText create(const WindowOptions& o) override {
        open.insert(o.label);
        return std::nullopt;
    }
    ErrorText show(const std::string& l) override { return done("show", l); }
    ErrorText hide(const std::string& l) override { return done("hide", l); }
    ErrorText focus(const std::string& l) override { return done("focus", l); }
    ErrorText close(const std::string& l) override { return done("close", l); }
    ErrorText destroy(const std::string& l) override { return done("destroy", l); }
    std::optional<PhysicalPosition> outer_position(const std::string&) override { return {}; }
    ErrorText set_position(const std::string& l, double x, double y) override {
        return done("position " + std::to_string(x) + "," + std::to_string(y), l);
    }
    ErrorText set_ignore_cursor_events(const std::string& l, bool) override {
        return done("ignore", l);
    }
    ErrorText start_dragging(const std::string& l) override { return done("drag", l); }
    std::optional<MonitorInfo> current_monitor(const std::string& l) override {
        return open.count(l) ? monitor : std::nullopt;
    }
    std::optional<double> scale_factor(const std::string&) override { return 1.0; }
    ErrorText float_above_all(const std::string& l) override { return done("float", l); }
};

struct FakeEvents : EventSink {
    std::vector<std::pair<std::string, std::string>> emitted;
    void emit(std::string_view event, std::string payload) override {
        emitted.emplace_back(event, std::move(payload));
    }
    void emit_to(std::string_view, std::string_view event, std::string payload) override {
        emit(event, std::move(payload));
    }
};

// Answers every dialog with `answer` and keeps what was shown.
struct FakeDialogs : DialogService {
    bool answer = false;
    std::vector<std::string> shown;  // titles
    bool show_blocking(const MessageDialog& d) override {
        shown.push_back(d.title);
        return answer;
    }
    void show_async(const MessageDialog& d, std::function<void(bool)> done) override {
        done(show_blocking(d));
    }
};

struct FakeOpener : Opener {
    std::vector<std::string> opened;
    ErrorText open_url(const std::string& url) override {
        opened.push_back(url);
        return std::nullopt;
    }
};

// exit() cannot return: the fake throws the code instead.
struct ExitCalled {
    int code;
};
struct FakeProcess : ProcessControl {
    [[noreturn]] void exit(int code) override { throw ExitCalled{code}; }
    ErrorText relaunch() override { return "not here"; }
};

struct FakeMenus : MenuService {
    std::optional<std::vector<MenuEntry>> app_menu;
    std::optional<TrayOptions> tray;
    std::vector<Handler> handlers;
    ErrorText fail_app_menu, fail_tray;

    ErrorText set_app_menu(const std::vector<MenuEntry>& menu) override {
        if (fail_app_menu) {
            return fail_app_menu;
        }
        app_menu = menu;
        return std::nullopt;
    }
    ErrorText create_tray(const TrayOptions& t) override {
        if (fail_tray) {
            return fail_tray;
        }
        tray = t;
        return std::nullopt;
    }
    void add_menu_event_handler(Handler handler) override { handlers.push_back(handler); }
    std::vector<std::string> popups;  // labels of popup_app_menu_at
    void popup_app_menu_at(const std::string& label) override { popups.push_back(label); }
    // As the framework does: every item's id to every handler.
    void click(const std::string& id) {
        for (auto& h : handlers) {
            h(id);
        }
    }
};

// A ShellApp over the fakes above.
struct FakeShell {
    AppContext context = build_app_context();
    ManagedState state;
    FakeEvents events;
    FakeWindows windows;
    FakeDialogs dialogs;
    FakeMenus menus;
    FakeOpener opener;
    FakeProcess process;
    ShellApp app{
        context, state, events, windows, dialogs, menus, opener, process, "/nonexistent-resources"};
};

}  // namespace pondrik::testing

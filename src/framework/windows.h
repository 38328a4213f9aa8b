#pragma once

#include <optional>
#include <string>
#include <vector>

#include "result.h"

namespace pondrik {

// Success, or the error text of a failed operation.
using ErrorText = std::optional<std::string>;

// Options of a new webview window. Defaults are those of an ordinary application window.
struct WindowOptions {
    std::string label;
    // A path of the application's own pages ("index.html", "/?view=intent"); never another origin.
    std::string url = "index.html";
    std::string title;
    double width = 800;  // logical pixels
    double height = 600;
    std::optional<double> min_width, min_height;
    std::optional<double> x, y;  // logical position of the frame's top-left corner
    bool center = false;
    bool decorations = true;
    bool transparent = false;
    bool always_on_top = false;
    bool visible_on_all_workspaces = false;
    bool skip_taskbar = false;
    bool resizable = true;
    bool focus = true;
    bool visible = true;
    bool shadow = true;
    // An event emitted to every window (payload null) when this window is closed from its title
    // bar or by the window manager while its page hears no close requests: before the page has
    // started, or a page that never asks to hear them. Empty: none.
    std::string unheard_close_event;
};

struct PhysicalPosition {
    int x = 0;
    int y = 0;
};

struct PhysicalRect {
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
};

// A rectangle of a window's own area: logical pixels from its top-left corner.
struct ShapeRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ShapeRect&) const = default;
};

// A monitor as the desktop reports it: whole frame in physical pixels, y growing downwards.
struct MonitorInfo {
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    double scale_factor = 1.0;
    // The part of the frame that panels and docks leave to windows.
    PhysicalRect work_area;
};

// Operations on the application's windows, by label. Thread safety: callable from any thread; from
// a thread other than the main one the call waits until the main loop has done it.
// Every operation on a label that has no window fails with window_not_found_error(label).
class Windows {
public:
    virtual ~Windows() = default;

    virtual std::vector<std::string> labels() = 0;
    bool exists(const std::string& label);

    // Fails when the label is taken or the options are unusable.
    virtual ErrorText create(const WindowOptions& options) = 0;
    virtual ErrorText show(const std::string& label) = 0;  // without taking the focus
    virtual ErrorText hide(const std::string& label) = 0;
    virtual ErrorText focus(const std::string& label) = 0;
    // close: the page's own way out, so a page that hears of close requests is not asked again;
    // destroy: at once. Both remove the window.
    virtual ErrorText close(const std::string& label) = 0;
    virtual ErrorText destroy(const std::string& label) = 0;
    // Top-left corner of the frame, physical pixels.
    virtual std::optional<PhysicalPosition> outer_position(const std::string& label) = 0;
    // Moves the frame's top-left corner to a logical position (fractions allowed).
    virtual ErrorText set_position(const std::string& label, double x, double y) = 0;
    // When on, pointer input passes through the window.
    virtual ErrorText set_ignore_cursor_events(const std::string& label, bool ignore) = 0;
    // Starts a window-manager move with the pointer (the button currently held).
    virtual ErrorText start_dragging(const std::string& label) = 0;
    // The monitor the window is on, or none.
    virtual std::optional<MonitorInfo> current_monitor(const std::string& label) = 0;
    virtual std::optional<double> scale_factor(const std::string& label) = 0;
    // Keeps the window above all others, full-screen ones included where the desktop allows it,
    // on every workspace, and out of the taskbar and pager.
    virtual ErrorText float_above_all(const std::string& label) = 0;
    // What a transparent window shows where the screen has no compositing manager, which would
    // otherwise draw its transparent parts opaque: the window is cut to `rects` (for drawing and
    // for the pointer). Where the screen composites, the window keeps its whole area. Answers
    // whether the cut is in effect. Windows that cannot be cut answer false.
    virtual Result<bool> set_shape(const std::string& label, const std::vector<ShapeRect>& rects);
    // Called by a transparent window's page after each painting. Where the screen composites,
    // the web view's software drawing may blend a painting's transparent pixels over the last
    // picture instead of replacing it; the window's whole picture is then drawn afresh. Answers
    // whether that is done (false: no need to call again until "window-renew-wanted").
    virtual Result<bool> renew_picture(const std::string& label);
};

std::string window_not_found_error(const std::string& label);

}  // namespace pondrik

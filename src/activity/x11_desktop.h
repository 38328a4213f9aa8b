#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "activity/desktop_entries.h"
#include "activity/sources.h"

namespace pondrik {

// The front window, its title and the idle time of an X11 display, read through XCB so that a
// window vanishing between two requests is an ordinary failed reply, never a process-wide X
// error handler's business.
//
// The front window is the window manager's `_NET_ACTIVE_WINDOW`, trusted only while the
// manager's `_NET_SUPPORTING_WM_CHECK` window exists; without a window manager, the input focus
// (walked up to its top-level client). Its identifier comes from the window's application id
// properties and WM_CLASS through app_id_for_window; windows of this process (`_NET_WM_PID`)
// report kOwnAppId.
//
// Not thread-safe: one sampling thread uses an instance. The connection is made on first use
// and made again after the display broke it.
class X11Desktop : public FrontWindowReader, public WindowTitleReader, public IdleSource {
public:
    // `display_name` null: the DISPLAY environment variable. `entries` null: the desktop
    // entries of the environment's data folders.
    explicit X11Desktop(const char* display_name = nullptr,
                        std::shared_ptr<const DesktopEntries> entries = nullptr);
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    std::optional<FrontWindow> front_window() override;
    // `_NET_WM_NAME`, else the legacy WM_NAME in its own encoding; invalid UTF-8 is replaced.
    std::optional<std::string> window_title(const FrontWindow& window) override;
    // The display answers and an EWMH window manager runs.
    bool titles_trusted() override;
    // From the screen saver extension; 0 when the display or the extension is missing.
    std::uint64_t idle_seconds() override;

private:
    struct Connection;
    Connection* connection();

    std::optional<std::string> display_name_;
    std::shared_ptr<const DesktopEntries> entries_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace pondrik

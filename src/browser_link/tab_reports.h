#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "browser_link/tab_report.h"

namespace pondrik {

// How often the extension repeats its report while nothing changes, and how long past that a
// browser's last word still counts: a browser that fell silent longer has no front tab here.
inline constexpr std::chrono::seconds kTabReportHeartbeat{5};
inline constexpr std::chrono::seconds kTabReportFreshFor =
    kTabReportHeartbeat + std::chrono::seconds(10);
// How long a browser whose extension said that the focus left every window it sees (an incognito
// window, where it does not run, or another program) is given to report a window of its own: the
// window manager and the browser tell of one focus change in either order.
inline constexpr std::chrono::milliseconds kFocusElsewhereGrace{300};
// How recently an extension must have reported for browser access to count as granted.
inline constexpr std::chrono::minutes kBrowserAccessWindow{5};

// The last report of every connected browser extension, keyed by the connection it came over and
// grouped by the browser process that started the host. Thread-safe: the report listener writes,
// the monitor thread and the commands read.
class TabReports {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Source = std::uint64_t;
    using Accept = std::function<bool(const TabReport&)>;

    explicit TabReports(Clock clock = &std::chrono::steady_clock::now);

    // A new reporting connection from the host that browser process `browser_pid` started.
    Source open_source(std::int64_t browser_pid);
    void report(Source source, TabReport report);
    // The connection ended: its browser closed the extension, or the browser itself ended.
    void close_source(Source source);

    // The front tab of the browser running as `browser_pid`: the freshest report of a window
    // that holds the focus, else the freshest report. When that report fails `accept` (the
    // browser has not told of its latest change yet), waits up to `wait` for one that passes,
    // then answers the last report all the same; when the report says no window it sees holds
    // the focus, the window in front is one it cannot report, and the wait is only
    // kFocusElsewhereGrace. None at once when no connection of that browser has a fresh report.
    std::optional<TabReport> front_tab(std::int64_t browser_pid, const Accept& accept,
                                       std::chrono::milliseconds wait);

    // Whether any extension reported within kBrowserAccessWindow.
    bool heard_recently() const;

private:
    struct Entry {
        std::int64_t browser_pid = 0;
        std::optional<TabReport> last;
        std::chrono::steady_clock::time_point heard_at{};
    };

    std::optional<TabReport> pick(std::int64_t browser_pid) const;

    Clock clock_;
    mutable std::mutex mutex_;
    std::condition_variable reported_;
    std::map<Source, Entry> entries_;
    Source next_source_ = 1;
    std::optional<std::chrono::steady_clock::time_point> last_heard_;
};

}  // namespace pondrik

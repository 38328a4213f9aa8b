#include "browser_link/tab_reports.h"

#include <algorithm>

namespace pondrik {

TabReports::TabReports(Clock clock) : clock_(std::move(clock)) {}

TabReports::Source TabReports::open_source(std::int64_t browser_pid) {
    std::lock_guard lock(mutex_);
    const Source source = next_source_++;
    entries_[source].browser_pid = browser_pid;
    return source;
}

void TabReports::report(Source source, TabReport report) {
    {
        std::lock_guard lock(mutex_);
        auto entry = entries_.find(source);
        if (entry == entries_.end()) {
            return;
        }
        const auto now = clock_();
        entry->second.last = std::move(report);
        entry->second.heard_at = now;
        last_heard_ = now;
    }
    reported_.notify_all();
}

void TabReports::close_source(Source source) {
    std::lock_guard lock(mutex_);
    entries_.erase(source);
}

std::optional<TabReport> TabReports::pick(std::int64_t browser_pid) const {
    const auto now = clock_();
    const Entry* best = nullptr;
    for (const auto& [source, entry] : entries_) {
        if (entry.browser_pid != browser_pid || !entry.last ||
            now - entry.heard_at > kTabReportFreshFor) {
            continue;
        }
        // Several profiles of one browser each run an extension; the focused window is the
        // one in front.
        if (best == nullptr || (entry.last->focused && !best->last->focused) ||
            (entry.last->focused == best->last->focused && entry.heard_at >= best->heard_at)) {
            best = &entry;
        }
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    return best->last;
}

std::optional<TabReport> TabReports::front_tab(std::int64_t browser_pid, const Accept& accept,
                                               std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    std::optional<TabReport> tab = pick(browser_pid);
    if (!tab || accept(*tab)) {
        return tab;
    }
    // The window's title can change a moment before the extension reports the change.
    if (!tab->focused) {
        wait = std::min(
            wait, std::chrono::duration_cast<std::chrono::milliseconds>(kFocusElsewhereGrace));
    }
    reported_.wait_for(lock, wait, [&] {
        tab = pick(browser_pid);
        return !tab || accept(*tab);
    });
    return tab;
}

bool TabReports::heard_recently() const {
    std::lock_guard lock(mutex_);
    return last_heard_ && clock_() - *last_heard_ <= kBrowserAccessWindow;
}

}  // namespace pondrik

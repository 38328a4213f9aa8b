#include "browser_link/reported_tab_runner.h"

#include "activity/frontmost.h"

namespace pondrik {

ReportedTabRunner::ReportedTabRunner(std::shared_ptr<TabReports> reports,
                                     std::chrono::milliseconds limit)
    : reports_(std::move(reports)), limit_(limit) {}

std::optional<std::string> ReportedTabRunner::run_query(const BrowserQuery& query) {
    if (!query.pid) {
        return std::nullopt;
    }
    const auto matches_window = [&query](const TabReport& tab) {
        return tab_matches_window_title(tab.title, query.window_title);
    };
    const std::optional<TabReport> tab = reports_->front_tab(*query.pid, matches_window, limit_);
    if (!tab) {
        return std::nullopt;
    }
    return tab->url + "\n" + tab->title + "\n";
}

}  // namespace pondrik

#include "browser_link/reported_tab_runner.h"

#include "activity/frontmost.h"

namespace pondrik {
namespace {

// A report's text on one line of the answer: the answer's lines are its structure.
std::string on_one_line(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

}  // namespace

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
    // An address with a line break is no address a browser shows.
    const std::string url =
        tab->url.find_first_of("\r\n") == std::string::npos ? tab->url : std::string();
    return url + "\n" + on_one_line(tab->title) + "\n";
}

}  // namespace pondrik

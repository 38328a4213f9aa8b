#include "browser_link/tab_report.h"

#include "json/escapes.h"
#include "text/utf8.h"

namespace pondrik {
Result<TabReport> read_tab_report(std::string_view text) {
    if (text.size() > kMaxTabReportBytes) {
        return Error{"report too large"};
    }
    // Checked here as well as by the parser, so that no reader setting can let it through.
    if (!is_valid_utf8(text)) {
        return Error{"report is not valid UTF-8"};
    }
    // The record reader would also take an array of the members; a report is an object.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || text[first] != '{') {
        return Error{"report is not a JSON object"};
    }
    return json::read_text<TabReport>(json::repair_lone_surrogates(text));
}

std::string tab_report_line(const TabReport& report) {
    return json::to_text(report);
}

}  // namespace pondrik

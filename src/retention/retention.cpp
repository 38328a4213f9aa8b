#include "retention/retention.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <thread>
#include <utility>

#include "activity/frontmost.h"
#include "activity/recompute.h"
#include "text/lower.h"
#include "time/clock.h"

namespace pondrik {
namespace {

constexpr std::chrono::seconds kSweepInterval{21600};

std::string_view trim_white_space(std::string_view text) {
    constexpr std::string_view kWhite = " \t\n\r\v\f";
    const std::size_t first = text.find_first_not_of(kWhite);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

CivilDate local_today() {
    follow_system_time_zone();
    const std::int64_t now = now_secs();
    if (std::optional<CivilDate> today = local_date_of(now)) {
        return *today;
    }
    return date_from_days(now / 86400);
}

}  // namespace

std::optional<std::string> redacted_address(std::string_view url) {
    const std::string lowered = to_lower(url);
    std::string_view rest = lowered;
    std::string_view scheme;
    if (rest.starts_with("https://")) {
        scheme = "https";
    } else if (rest.starts_with("http://")) {
        scheme = "http";
    } else {
        return std::nullopt;
    }
    rest.remove_prefix(scheme.size() + 3);
    // The authority ends at the path, the query or the fragment, and at a backslash, which
    // browsers read as a slash; user information before an "@" (a password, a token) must never
    // survive, and neither do the port or ";" parameters.
    rest = rest.substr(0, rest.find_first_of("/?#\\"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        rest.remove_prefix(at + 1);
    }
    rest = trim_white_space(rest.substr(0, rest.find(';')));
    std::string_view host;
    if (rest.starts_with('[')) {
        // An IPv6 literal keeps its brackets; only a port may follow it.
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos || close == 1 ||
            rest.substr(1, close - 1).find_first_not_of("0123456789abcdef:.") !=
                std::string_view::npos ||
            (close + 1 < rest.size() && rest[close + 1] != ':')) {
            return std::nullopt;
        }
        host = rest.substr(0, close + 1);
    } else {
        host = trim_white_space(rest.substr(0, rest.find(':')));
        // Whatever else is in the way is no part of a host name: white space inside it, control
        // characters, brackets, quotes.
        for (const char c : host) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte <= 0x20 || byte == 0x7f ||
                std::string_view("<>\"'`{}|^[]").find(c) != std::string_view::npos) {
                return std::nullopt;
            }
        }
    }
    if (host.empty()) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(scheme.size() + host.size() + 4);
    out.append(scheme).append("://").append(host).append("/");
    return out;
}

void DayRedactor::redact_in_place(SessionRecord& record) {
    auto* activity = record.get_if<SessionRecord::Activity>();
    if (activity == nullptr || activity->redacted) {
        return;
    }
    states_.recompute(record);
    if (activity->window_title) {
        // The title's buffer is kept for the title of the next line read.
        spare_title_ = std::move(*activity->window_title);
        activity->window_title.reset();
    }
    if (activity->browser_url) {
        auto it = addresses_.find(*activity->browser_url);
        if (it == addresses_.end()) {
            std::optional<std::string> kept = activity->browser_url;
            if (!is_new_tab_url(*kept)) {
                kept = redacted_address(*kept);
            }
            it = addresses_.emplace(*activity->browser_url, std::move(kept)).first;
        }
        activity->browser_url = it->second;
    }
    activity->redacted = true;
}

SessionRecord DayRedactor::redact(SessionRecord record) {
    redact_in_place(record);
    return record;
}

void DayRedactor::redact_line(std::string_view line, std::string& out) {
    if (auto* activity = line_record_.get_if<SessionRecord::Activity>();
        activity != nullptr && !activity->window_title) {
        activity->window_title.emplace(std::move(spare_title_));
    }
    if (!SessionRecord::read_plain_line(line, line_record_)) {
        Result<SessionRecord> read = SessionRecord::deserialize(line);
        if (!read) {
            out.append(line);
            return;
        }
        line_record_ = std::move(*read);
    }
    redact_in_place(line_record_);
    line_record_.serialize(out);
}

SessionRecord redact_record(SessionRecord record, const UserConfig& config) {
    return DayRedactor(config).redact(std::move(record));
}

void run_retention_sweep(const ConfigManager& config, SessionLogger& logger,
                         const CivilDate& today) {
    const CivilDate cutoff = add_days(today, -kRetentionDays);
    const Result<std::uint64_t> swept = redact_logs_before(logger, cutoff, config.get());
    std::string line;
    if (!swept) {
        line = "[retention] sweep failed: " + swept.error() + "\n";
    } else if (*swept > 0) {
        line = "[retention] redacted " + std::to_string(*swept) + " day(s) of logs\n";
    }
    if (!line.empty()) {
        std::cerr << line << std::flush;
    }
}

void retention_loop(std::shared_ptr<ConfigManager> config, std::shared_ptr<SessionLogger> logger,
                    std::function<CivilDate()> today) {
    if (!today) {
        today = local_today;
    }
    for (;;) {
        // The thread must outlive any one sweep: an exception (memory running out) ends this
        // sweep like any other failure, and the next one comes six hours later.
        try {
            run_retention_sweep(*config, *logger, today());
        } catch (const std::exception& e) {
            std::cerr << ("[retention] sweep failed: " + std::string(e.what()) + "\n")
                      << std::flush;
        }
        std::this_thread::sleep_for(kSweepInterval);
    }
}

}  // namespace pondrik

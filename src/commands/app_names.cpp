#include "commands/app_names.h"

#include <unordered_set>

#include "time/local_time.h"

namespace pondrik {
namespace {

constexpr int kRecentDays = 7;
constexpr std::size_t kMaxRecentApps = 100;

}  // namespace

std::vector<AppName> get_app_names(const DesktopEntries& entries,
                                   const std::vector<std::string>& bundle_ids) {
    std::vector<AppName> out;
    out.reserve(bundle_ids.size());
    for (const std::string& id : bundle_ids) {
        out.push_back(AppName{id, entries.name_of(id)});
    }
    return out;
}

std::vector<AppName> get_recent_apps(const SessionLogger& logger, const DesktopEntries& entries) {
    std::vector<AppName> out;
    std::unordered_set<std::string> seen;
    const std::optional<CivilDate> today = parse_date(today_local_date());
    if (!today) {
        return out;
    }
    for (int back = 0; back < kRecentDays && out.size() < kMaxRecentApps; ++back) {
        const std::vector<SessionRecord> records =
            logger.read_records_for_date(format_date(add_days(*today, -back)));
        for (auto it = records.rbegin(); it != records.rend() && out.size() < kMaxRecentApps;
             ++it) {
            const auto* activity = it->get_if<SessionRecord::Activity>();
            if (activity && activity->bundle_id && !activity->bundle_id->empty() &&
                seen.insert(*activity->bundle_id).second) {
                out.push_back(AppName{*activity->bundle_id, entries.name_of(*activity->bundle_id)});
            }
        }
    }
    return out;
}

}  // namespace pondrik

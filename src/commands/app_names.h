#pragma once

#include <optional>
#include <string>
#include <vector>

#include "activity/desktop_entries.h"
#include "json/record.h"
#include "session_logger/session_logger.h"

// The pages' commands that name applications by their identifiers: the name the desktop shows
// for an identifier no built-in table knows, and the applications a user has lately had in front,
// to pick rules from. Main thread.

namespace pondrik {

// An application identifier and its desktop entry's name (none when no entry names it).
struct AppName {
    std::string bundle_id;
    std::optional<std::string> name;
};

template <>
struct json::Record<AppName> {
    static constexpr std::string_view name = "AppName";
    static constexpr auto fields =
        std::make_tuple(json::field("bundle_id", &AppName::bundle_id, json::kRequired),
                        json::field("name", &AppName::name, json::kNullWhenAbsent));
};

// One answer per identifier asked, in the order asked.
std::vector<AppName> get_app_names(const DesktopEntries& entries,
                                   const std::vector<std::string>& bundle_ids);

// The identifiers of the activity records of today and the six days before, each once, the one
// seen last first; at most 100.
std::vector<AppName> get_recent_apps(const SessionLogger& logger, const DesktopEntries& entries);

}  // namespace pondrik

#pragma once

#include <set>
#include <string>

#include "framework/windows.h"

namespace pondrik {

// Which framework services ("plugin:<plugin>|<command>") the pages may call, and from which
// windows. The application's own commands are not in it: they are answered for every window of
// the application's own pages.
struct CapabilityGrant {
    std::set<std::string> windows;   // labels, matched exactly
    std::set<std::string> commands;  // full identifiers, "plugin:window|set_focus"

    // Success when `window_label` may call `command`; else the refusal text.
    ErrorText check(const std::string& window_label, const std::string& command) const;
};

// True for the framework's identifiers ("plugin:" prefix).
bool is_framework_command(const std::string& command);

}  // namespace pondrik

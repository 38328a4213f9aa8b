#include "framework/capability_grant.h"

namespace pondrik {

ErrorText CapabilityGrant::check(const std::string& window_label,
                                 const std::string& command) const {
    if (!windows.contains(window_label)) {
        return command + " not allowed: window \"" + window_label + "\" has no capability";
    }
    if (!commands.contains(command)) {
        return command + " not allowed by the capability of window \"" + window_label + "\"";
    }
    return std::nullopt;
}

bool is_framework_command(const std::string& command) {
    return command.starts_with("plugin:");
}

}  // namespace pondrik

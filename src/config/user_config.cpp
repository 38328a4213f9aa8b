#include "config/user_config.h"

namespace pondrik {

std::vector<std::string> default_browsers() {
    return {"com.apple.safari",  "com.google.chrome",     "org.mozilla.firefox",
            "com.brave.browser", "com.microsoft.edgemac", "company.thebrowser.browser",
            "com.operasoftware"};
}

std::string default_focus_mode() {
    return "normal";
}

std::vector<std::string> default_flow_categories() {
    return {"coding", "writing", "reading"};
}

std::vector<std::string> default_tired_categories() {
    return {"browsing", "chatting", "work-chat"};
}

std::string default_work_profile() {
    return "builder";
}

std::vector<std::string> default_distracting_categories() {
    return {"social", "entertainment"};
}

Result<UserConfig> read_user_config_text(std::string_view text) {
    return json::read_text<UserConfig>(text);
}

Result<UserConfig> read_user_config_value(const json::Value& value) {
    return json::read_value<UserConfig>(value);
}

std::string write_user_config(const UserConfig& config, json::Style style) {
    return json::to_text(config, style);
}

}  // namespace pondrik
